#!/usr/bin/env python3
"""Who calls the functions the game's headers declare.

Lists every free function declared in a header of the game's layers and the
files that use it (a call or its address), split into the game (the layers,
the present programs and the build tools) and the tests (tests/, fuzz/,
bench/). A function that only tests use belongs in its module's probe header
(<module>_probe.h, beside the module), not in the module's own header; a
function nobody uses should go.

  scripts/callers.py            the findings: test-only and unused functions
  scripts/callers.py --all      every declared function with its callers
  scripts/callers.py NAME...    the callers of the named functions

Exits with 1 when a game header (other than a probe header) declares a
function that only tests use or that nobody uses, or when game code includes
a probe header without defining any of its functions. It reads the code as
text (comments and strings removed) and knows no C++ beyond the house style:
definitions start at the beginning of a line, calls do not.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LAYERS = ["io", "data", "gfx", "puzzle", "ui", "gift", "options", "rooms", "start", "kernel"]
GAME_DIRS = LAYERS + ["present", "tools"]
TEST_DIRS = ["tests", "fuzz", "bench"]
PROBE_SUFFIX = "_probe.h"

KEYWORDS = {"return", "else", "case", "throw", "new", "delete", "sizeof", "if", "while", "for", "switch", "do",
            "typedef", "using", "decltype", "alignof", "static_assert", "operator", "template"}


def strip(text):
    """Comments and string or character literals replaced by spaces; lines are kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def sources(dirs):
    for d in dirs:
        for base, subdirs, files in os.walk(os.path.join(ROOT, d)):
            subdirs[:] = sorted(s for s in subdirs if not s.startswith("build"))
            for f in sorted(files):
                if f.endswith((".h", ".cpp", ".c", ".inc")):
                    yield os.path.relpath(os.path.join(base, f), ROOT)


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        return strip(f.read())


HEAD = re.compile(r"^\s*(?:template\s*<[^;{}]*>\s*)?([A-Za-z_][\w:<>,\s\*&]*?[\s\*&])([A-Za-z_]\w*)\s*\($", re.S)


def declared(header):
    """Names of the free functions a header declares (or defines inline) at namespace scope."""
    text = read(header)
    text = re.sub(r"^\s*#.*$", "", text, flags=re.M)  # preprocessor lines
    names = []
    depth, start = 0, 0
    scopes = []  # for each open brace: True when its body is namespace scope
    for i, c in enumerate(text):
        at_top = all(scopes)
        if c == "{":
            head = text[start:i]
            scopes.append(bool(re.search(r"\b(namespace|extern\s*\"\s*\")\b[^;]*$", head)) or
                          bool(re.search(r'extern\s+"', head)))
            if at_top:
                names += function_name(head)
            start = i + 1
        elif c == "}":
            if scopes:
                scopes.pop()
            start = i + 1
        elif c == ";":
            if at_top:
                names += function_name(text[start:i])
            start = i + 1
    return names


def function_name(statement):
    s = statement.strip()
    if not s or "(" not in s or s.startswith(("typedef", "using", "static_assert", "struct", "class", "enum")):
        return []
    if "=" in s.split("(", 1)[0] or "(*" in s.replace(" ", "")[: s.find("(") + 3]:
        return []
    # the name is the last identifier before the first opening bracket
    m = HEAD.match(s[: s.index("(") + 1])
    if not m or m.group(2) in KEYWORDS or m.group(1).strip() in KEYWORDS or m.group(2).startswith("operator"):
        return []
    return [m.group(2)]


def is_definition_line(line, name):
    """A line at column 0 whose first call-like name is this one: a declaration or definition."""
    if not line or line[0].isspace():
        return False
    m = re.match(r"^(?:static\s+|inline\s+|constexpr\s+|extern\s+)*[A-Za-z_][\w:<>,\s\*&]*?\b([A-Za-z_]\w*)\s*\(", line)
    return bool(m) and m.group(1) == name


def main(argv):
    show_all = "--all" in argv
    wanted = [a for a in argv if not a.startswith("-")]
    headers = [p for p in sources(LAYERS) if p.endswith(".h")]
    decl = {}  # name -> header
    for h in headers:
        for name in declared(h):
            decl.setdefault(name, h)

    probes = {}  # probe header -> the functions it declares
    for h in headers:
        if h.endswith(PROBE_SUFFIX):
            probes[h] = declared(h)
    uses = {name: {"game": set(), "test": set()} for name in decl}
    word = re.compile(r"\b[A-Za-z_]\w*\b")
    probe_includes = []
    for kind, dirs in (("game", GAME_DIRS), ("test", TEST_DIRS)):
        for path in sources(dirs):
            raw = open(os.path.join(ROOT, path), encoding="utf-8", errors="replace").read()
            code = read(path).split("\n")
            if kind == "game":
                # only the module that defines a probe's functions includes it
                for inc in re.findall(r'^\s*#\s*include\s+"([^"]+' + re.escape(PROBE_SUFFIX) + ')"', raw, re.M):
                    own = [n for n in probes.get(inc, []) if any(is_definition_line(l, n) for l in code)]
                    if path != inc and not own:
                        probe_includes.append((path, inc))
            for line in code:
                for w in set(word.findall(line)):
                    if w in uses and not is_definition_line(line, w):
                        uses[w][kind].add(path)

    def row(name):
        u = uses[name]
        return "%-34s %-26s game: %s | tests: %s" % (name, decl[name], ", ".join(sorted(u["game"])) or "-",
                                                     ", ".join(sorted(u["test"])) or "-")

    if wanted:
        for name in wanted:
            print(row(name) if name in decl else "%s: declared in no game header" % name)
        return 0
    if show_all:
        for name in sorted(decl, key=lambda n: (decl[n], n)):
            print(row(name))
        return 0

    bad = 0
    for title, test in (("declared in a game header, used only by tests", lambda u: not u["game"] and u["test"]),
                        ("declared in a game header, used by nobody", lambda u: not u["game"] and not u["test"])):
        found = [n for n in decl if not decl[n].endswith(PROBE_SUFFIX) and test(uses[n])]
        found.sort(key=lambda n: (decl[n], n))
        if found:
            print("%s (%i):" % (title, len(found)))
            for n in found:
                print("  " + row(n))
            bad += len(found)
    for path, inc in probe_includes:
        print("game code includes a probe header it does not implement: %s includes %s" % (path, inc))
        bad += 1
    probes_dead = [n for n in decl if decl[n].endswith(PROBE_SUFFIX) and not uses[n]["test"] and not uses[n]["game"]]
    for n in sorted(probes_dead):
        print("probe used by nobody: " + row(n))
        bad += 1
    if not bad:
        print("every function of the game's headers has a caller in the game (%i functions)" % len(decl))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
