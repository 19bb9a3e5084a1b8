// The web present's loader: takes the parts embedded in the page, checks
// them, lays them out as the files of the present's directory in memory,
// decodes the pictures with the browser, and runs the game's module on the
// canvas, one pass of its loop for each animation frame. Nothing here goes to
// the network; the present's link opens only when the player clicks it.
(function () {
  'use strict';

  const kMinWidth = 800;
  const kMinHeight = 600;
  const kDir = '/present';
  // The files of the present's directory, by part name.
  const kFiles = { data: 'data.pck', box: 'puzzle.pzl', script: 'index.ini', link: 'link.dat' };
  const kPartNames = { player: 'the game', data: 'the game\u2019s pictures', box: 'the puzzle', script: 'the texts', link: 'the link' };

  const canvas = document.getElementById('screen');
  const note = document.getElementById('note');
  const state = { ready: false, failed: '', exports: null, width: 0, height: 0, closed: false };
  window.vindral = state;

  // --- messages in the page --------------------------------------------------------

  function show(text, fatal) {
    note.textContent = text;
    note.className = fatal ? 'fatal' : 'info';
    note.hidden = false;
    if (fatal) {
      state.failed = text;
      canvas.hidden = true;
    }
  }
  note.addEventListener('click', () => {
    if (!state.failed) note.hidden = true;
  });

  function damaged(what) {
    show('This present is damaged: ' + what + ' in it cannot be read. Ask the sender for a new copy of the file.', true);
  }

  // --- the embedded parts ------------------------------------------------------------

  // FNV-1a, 32 bits: the builder writes it beside each part, the module hashes pictures with it.
  function fnv(bytes) {
    let h = 0x811c9dc5;
    for (let i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193) >>> 0;
    return h >>> 0;
  }

  function readPart(name, optional) {
    const el = document.getElementById('part-' + name);
    if (!el) {
      if (optional) return null;
      throw new Error(kPartNames[name]);
    }
    let text;
    try {
      text = atob(el.textContent.replace(/\s+/g, ''));
    } catch (e) {
      throw new Error(kPartNames[name]);
    }
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    const size = Number(el.dataset.size);
    const hash = parseInt(el.dataset.hash, 16);
    if (bytes.length !== size || fnv(bytes) !== hash) throw new Error(kPartNames[name]);
    return bytes;
  }

  // --- the present's directory in memory, behind the module's system calls -----------

  const E = { SUCCESS: 0, BADF: 8, EXIST: 20, INVAL: 28, ISDIR: 31, NOENT: 44, NOSYS: 52, NOTDIR: 54, NOTEMPTY: 55 };
  const files = new Map(); // path -> { data: Uint8Array, size }
  const dirs = new Set(['/', kDir]);
  const fds = new Map(); // fd -> { path, pos, append, dir }
  let nextFd = 4;
  let memory = null;
  const decoder = new TextDecoder('utf-8');
  const encoder = new TextEncoder();

  const view = () => new DataView(memory.buffer);
  const bytesAt = (ptr, len) => new Uint8Array(memory.buffer, ptr, len);
  const stringAt = (ptr, len) => decoder.decode(bytesAt(ptr, len).slice());
  function cString(ptr) {
    const b = new Uint8Array(memory.buffer);
    let end = ptr;
    while (b[end] !== 0) end++;
    return decoder.decode(b.slice(ptr, end));
  }

  function resolve(base, path) {
    const parts = [];
    for (const p of (path.startsWith('/') ? path : base + '/' + path).split('/')) {
      if (p === '' || p === '.') continue;
      if (p === '..') parts.pop();
      else parts.push(p);
    }
    return '/' + parts.join('/');
  }
  const parentOf = (path) => path.slice(0, path.lastIndexOf('/')) || '/';
  function dirPath(fd) {
    if (fd === 3) return '/';
    const f = fds.get(fd);
    return f && f.dir ? f.path : null;
  }

  function putFile(path, bytes) {
    files.set(path, { data: bytes, size: bytes.length });
  }
  function ensureRoom(file, size) {
    if (size <= file.data.length) return;
    const grown = new Uint8Array(Math.max(size, file.data.length * 2, 4096));
    grown.set(file.data.subarray(0, file.size));
    file.data = grown;
  }

  function writeStat(ptr, isDir, size) {
    const v = view();
    for (let i = 0; i < 64; i += 8) v.setBigUint64(ptr + i, 0n, true);
    v.setUint8(ptr + 16, isDir ? 3 : 4);
    v.setBigUint64(ptr + 24, 1n, true);
    v.setBigUint64(ptr + 32, BigInt(size), true);
  }

  class Exit extends Error {}

  function console_out(fd, text) {
    if (text.trim() !== '') console.log('vindral: ' + text.replace(/\n$/, ''));
  }

  const wasi = {
    args_get: () => E.SUCCESS,
    args_sizes_get: (count, size) => {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return E.SUCCESS;
    },
    environ_get: () => E.SUCCESS,
    environ_sizes_get: (count, size) => {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return E.SUCCESS;
    },
    clock_time_get: (id, precision, out) => {
      const ms = id === 0 ? Date.now() : performance.now();
      view().setBigUint64(out, BigInt(Math.round(ms * 1e6)), true);
      return E.SUCCESS;
    },
    proc_exit: (code) => {
      throw new Exit('exit ' + code);
    },
    fd_prestat_get: (fd, out) => {
      if (fd !== 3) return E.BADF;
      view().setUint8(out, 0);
      view().setUint32(out + 4, 1, true);
      return E.SUCCESS;
    },
    fd_prestat_dir_name: (fd, ptr, len) => {
      if (fd !== 3) return E.BADF;
      bytesAt(ptr, 1)[0] = 0x2f;
      return E.SUCCESS;
    },
    fd_fdstat_get: (fd, out) => {
      const v = view();
      let type = 2; // the standard streams are character devices
      if (fd === 3) type = 3;
      else if (fd > 3) {
        const f = fds.get(fd);
        if (!f) return E.BADF;
        type = f.dir ? 3 : 4;
      }
      v.setUint8(out, type);
      v.setUint16(out + 2, 0, true);
      v.setBigUint64(out + 8, 0xffffffffffffffffn, true);
      v.setBigUint64(out + 16, 0xffffffffffffffffn, true);
      return E.SUCCESS;
    },
    fd_fdstat_set_flags: () => E.SUCCESS,
    fd_sync: () => E.SUCCESS,
    fd_filestat_get: (fd, out) => {
      if (fd === 3) return writeStat(out, true, 0), E.SUCCESS;
      const f = fds.get(fd);
      if (!f) return fd < 3 ? (writeStat(out, false, 0), E.SUCCESS) : E.BADF;
      writeStat(out, f.dir, f.dir ? 0 : files.get(f.path).size);
      return E.SUCCESS;
    },
    path_filestat_get: (fd, flags, ptr, len, out) => {
      const base = dirPath(fd);
      if (base === null) return E.BADF;
      const path = resolve(base, stringAt(ptr, len));
      if (dirs.has(path)) return writeStat(out, true, 0), E.SUCCESS;
      const file = files.get(path);
      if (!file) return E.NOENT;
      writeStat(out, false, file.size);
      return E.SUCCESS;
    },
    path_open: (fd, dirflags, ptr, len, oflags, rightsBase, rightsInherit, fdflags, out) => {
      const base = dirPath(fd);
      if (base === null) return E.BADF;
      const path = resolve(base, stringAt(ptr, len));
      const create = oflags & 1, directory = oflags & 2, exclusive = oflags & 4, truncate = oflags & 8;
      if (dirs.has(path)) {
        if (create && exclusive) return E.EXIST;
        fds.set(nextFd, { path, pos: 0, append: false, dir: true });
      } else {
        if (directory) return files.has(path) ? E.NOTDIR : E.NOENT;
        let file = files.get(path);
        if (file && create && exclusive) return E.EXIST;
        if (!file) {
          if (!create) return E.NOENT;
          if (!dirs.has(parentOf(path))) return E.NOENT;
          putFile(path, new Uint8Array(0));
          file = files.get(path);
        }
        if (truncate) file.size = 0;
        fds.set(nextFd, { path, pos: 0, append: (fdflags & 1) !== 0, dir: false });
      }
      view().setUint32(out, nextFd, true);
      nextFd++;
      return E.SUCCESS;
    },
    fd_close: (fd) => (fds.delete(fd) || fd < 3 ? E.SUCCESS : E.BADF),
    fd_read: (fd, iovs, count, out) => {
      const f = fds.get(fd);
      if (!f) return fd === 0 ? (view().setUint32(out, 0, true), E.SUCCESS) : E.BADF;
      if (f.dir) return E.ISDIR;
      const file = files.get(f.path);
      let total = 0;
      for (let i = 0; i < count; i++) {
        const v = view();
        const buf = v.getUint32(iovs + 8 * i, true), len = v.getUint32(iovs + 8 * i + 4, true);
        const n = Math.max(0, Math.min(len, file.size - f.pos));
        bytesAt(buf, n).set(file.data.subarray(f.pos, f.pos + n));
        f.pos += n;
        total += n;
        if (n < len) break;
      }
      view().setUint32(out, total, true);
      return E.SUCCESS;
    },
    fd_write: (fd, iovs, count, out) => {
      let total = 0;
      const f = fds.get(fd);
      if (!f && fd > 2) return E.BADF;
      if (f && f.dir) return E.ISDIR;
      for (let i = 0; i < count; i++) {
        const v = view();
        const buf = v.getUint32(iovs + 8 * i, true), len = v.getUint32(iovs + 8 * i + 4, true);
        const bytes = bytesAt(buf, len);
        if (!f) {
          console_out(fd, decoder.decode(bytes.slice()));
        } else {
          const file = files.get(f.path);
          if (f.append) f.pos = file.size;
          ensureRoom(file, f.pos + len);
          file.data.set(bytes, f.pos);
          f.pos += len;
          file.size = Math.max(file.size, f.pos);
        }
        total += len;
      }
      view().setUint32(out, total, true);
      return E.SUCCESS;
    },
    fd_seek: (fd, offset, whence, out) => {
      const f = fds.get(fd);
      if (!f || f.dir) return E.BADF;
      const base = whence === 0 ? 0 : whence === 1 ? f.pos : files.get(f.path).size;
      const pos = base + Number(offset);
      if (pos < 0) return E.INVAL;
      f.pos = pos;
      view().setBigUint64(out, BigInt(pos), true);
      return E.SUCCESS;
    },
    // The names in a directory, as WASI's dirent records (24 bytes and the
    // name); the last one is cut at the buffer's end, which asks for more.
    fd_readdir: (fd, buf, bufLen, cookie, out) => {
      const path = dirPath(fd);
      if (path === null) return E.BADF;
      const names = [...dirs, ...files.keys()]
        .filter((p) => p !== path && p !== '/' && parentOf(p) === path)
        .sort();
      let used = 0;
      for (let i = Number(cookie); i < names.length && used < bufLen; i++) {
        const name = encoder.encode(names[i].slice(names[i].lastIndexOf('/') + 1));
        const record = new Uint8Array(24 + name.length);
        const v = new DataView(record.buffer);
        v.setBigUint64(0, BigInt(i + 1), true);
        v.setBigUint64(8, BigInt(i + 1), true);
        v.setUint32(16, name.length, true);
        v.setUint8(20, dirs.has(names[i]) ? 3 : 4);
        record.set(name, 24);
        const n = Math.min(record.length, bufLen - used);
        bytesAt(buf + used, n).set(record.subarray(0, n));
        used += n;
      }
      view().setUint32(out, used, true);
      return E.SUCCESS;
    },
    path_create_directory: (fd, ptr, len) => {
      const base = dirPath(fd);
      if (base === null) return E.BADF;
      const path = resolve(base, stringAt(ptr, len));
      if (dirs.has(path) || files.has(path)) return E.EXIST;
      if (!dirs.has(parentOf(path))) return E.NOENT;
      dirs.add(path);
      return E.SUCCESS;
    },
    path_remove_directory: (fd, ptr, len) => {
      const base = dirPath(fd);
      if (base === null) return E.BADF;
      const path = resolve(base, stringAt(ptr, len));
      if (!dirs.has(path)) return files.has(path) ? E.NOTDIR : E.NOENT;
      for (const p of [...files.keys(), ...dirs]) if (p.startsWith(path + '/')) return E.NOTEMPTY;
      dirs.delete(path);
      return E.SUCCESS;
    },
    path_unlink_file: (fd, ptr, len) => {
      const base = dirPath(fd);
      if (base === null) return E.BADF;
      const path = resolve(base, stringAt(ptr, len));
      if (dirs.has(path)) return E.ISDIR;
      return files.delete(path) ? E.SUCCESS : E.NOENT;
    },
    path_rename: (fd, ptr, len, newFd, newPtr, newLen) => {
      const base = dirPath(fd), newBase = dirPath(newFd);
      if (base === null || newBase === null) return E.BADF;
      const from = resolve(base, stringAt(ptr, len)), to = resolve(newBase, stringAt(newPtr, newLen));
      const file = files.get(from);
      if (!file) return dirs.has(from) ? E.NOSYS : E.NOENT;
      if (dirs.has(to)) return E.ISDIR;
      if (!dirs.has(parentOf(to))) return E.NOENT;
      files.delete(from);
      files.set(to, file);
      for (const f of fds.values()) if (f.path === from) f.path = to;
      return E.SUCCESS;
    },
  };

  // --- pictures: every JPEG the parts carry, decoded by the browser beforehand ---------

  const pictures = new Map(); // "length:hash" -> { width, height, rgba }

  // The end of the JPEG stream starting at i, or -1: its markers walked as the module walks them.
  function jpegEnd(b, i) {
    let p = i + 2;
    for (;;) {
      if (p >= b.length || b[p] !== 0xff) return -1;
      while (p < b.length && b[p] === 0xff) p++;
      if (p >= b.length) return -1;
      const marker = b[p++];
      if (marker === 0xd9) return p;
      if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;
      if (p + 2 > b.length) return -1;
      const size = (b[p] << 8) | b[p + 1];
      if (size < 2) return -1;
      p += size;
      if (marker !== 0xda) continue;
      for (;;) {
        if (p >= b.length) return -1;
        if (b[p++] !== 0xff) continue;
        let next = b[p];
        while (next === 0xff) next = b[++p];
        if (next === undefined) return -1;
        if (next === 0 || (next >= 0xd0 && next <= 0xd7)) {
          p++;
          continue;
        }
        p--;
        break;
      }
    }
  }

  function findJpegs(bytes) {
    const found = [];
    for (let i = 0; i + 3 < bytes.length; i++) {
      if (bytes[i] !== 0xff || bytes[i + 1] !== 0xd8 || bytes[i + 2] !== 0xff) continue;
      const end = jpegEnd(bytes, i);
      if (end < 0) continue;
      found.push(bytes.subarray(i, end));
      i = end - 1;
    }
    return found;
  }

  async function decodePictures(parts) {
    const work = [];
    for (const bytes of parts) {
      for (const jpeg of findJpegs(bytes)) {
        const key = jpeg.length + ':' + fnv(jpeg);
        if (pictures.has(key)) continue;
        pictures.set(key, null);
        work.push(
          createImageBitmap(new Blob([jpeg], { type: 'image/jpeg' }), {
            imageOrientation: 'none',
            premultiplyAlpha: 'none',
            colorSpaceConversion: 'none',
          })
            .then((bitmap) => {
              const c = new OffscreenCanvas(bitmap.width, bitmap.height);
              const g = c.getContext('2d');
              g.drawImage(bitmap, 0, 0);
              const data = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
              pictures.set(key, { width: bitmap.width, height: bitmap.height, rgba: data });
              bitmap.close();
            })
            .catch(() => pictures.delete(key)),
        );
      }
    }
    await Promise.all(work);
  }

  // --- glyphs of the canvas's own text drawing ----------------------------------------

  const glyphCanvas = new OffscreenCanvas(256, 256);
  const glyphPen = glyphCanvas.getContext('2d', { willReadFrequently: true });
  function fontOf(px, flags) {
    const family =
      flags & 16 ? 'monospace' : flags & 32 ? 'serif' : flags & 64 ? 'cursive' : flags & 8 ? 'fantasy' : 'sans-serif';
    return (flags & 1 ? 'italic ' : '') + (flags & 2 ? 'bold ' : '') + px + 'px ' + family;
  }
  function metricsOf(px, flags) {
    glyphPen.font = fontOf(px, flags);
    const m = glyphPen.measureText('Hg');
    const ascent = Math.ceil(m.fontBoundingBoxAscent || px * 0.8);
    const descent = Math.ceil(m.fontBoundingBoxDescent || px * 0.2);
    return { ascent, descent };
  }

  // --- the screen ----------------------------------------------------------------------

  const screenPen = canvas.getContext('2d', { alpha: false });

  function present(top, pitch, rects, count) {
    const v = view();
    const mem = new Uint8Array(memory.buffer);
    for (let i = 0; i < count; i++) {
      const left = v.getInt32(rects + 16 * i, true), up = v.getInt32(rects + 16 * i + 4, true);
      const right = Math.min(v.getInt32(rects + 16 * i + 8, true), state.width);
      const bottom = Math.min(v.getInt32(rects + 16 * i + 12, true), state.height);
      const w = right - left, h = bottom - up;
      if (w <= 0 || h <= 0 || left < 0 || up < 0) continue;
      const image = screenPen.createImageData(w, h);
      const out = image.data;
      for (let y = 0; y < h; y++) {
        let s = top + (up + y) * pitch + left * 3;
        let d = y * w * 4;
        for (let x = 0; x < w; x++, s += 3, d += 4) {
          out[d] = mem[s + 2];
          out[d + 1] = mem[s + 1];
          out[d + 2] = mem[s];
          out[d + 3] = 255;
        }
      }
      screenPen.putImageData(image, left, up);
    }
  }

  // The game's screen is the window's size, never under 800 x 600 game pixels;
  // a smaller window shows it scaled down to fit.
  function screenSize() {
    return {
      width: Math.max(kMinWidth, Math.floor(window.innerWidth)),
      height: Math.max(kMinHeight, Math.floor(window.innerHeight)),
    };
  }
  function fit() {
    const scale = Math.min(1, window.innerWidth / state.width, window.innerHeight / state.height);
    canvas.style.width = Math.floor(state.width * scale) + 'px';
    canvas.style.height = Math.floor(state.height * scale) + 'px';
  }
  window.addEventListener('resize', () => {
    if (!state.ready) return;
    fit();
    state.exports.web_expose();
  });

  function gamePoint(e) {
    const r = canvas.getBoundingClientRect();
    return {
      x: Math.floor(((e.clientX - r.left) * state.width) / r.width),
      y: Math.floor(((e.clientY - r.top) * state.height) / r.height),
    };
  }

  // Everything the module does runs through here: a failure stops the game with a message.
  function guarded(fn) {
    return function () {
      if (!state.ready || state.closed) return undefined;
      try {
        return fn.apply(null, arguments);
      } catch (e) {
        stop(e);
        return undefined;
      }
    };
  }
  function stop(e) {
    state.ready = false;
    if (!state.failed) show('The puzzle stopped: ' + (e instanceof Exit ? 'the game ended' : e.message), true);
  }

  function listen() {
    const ex = state.exports;
    const button = (e) => (e.button === 0 ? 1 : e.button === 2 ? 2 : 0);
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener(
      'mousedown',
      guarded((e) => {
        const p = gamePoint(e);
        e.preventDefault();
        ex.web_pointer(1, p.x, p.y, button(e), e.ctrlKey ? 1 : 0);
      }),
    );
    window.addEventListener(
      'mouseup',
      guarded((e) => {
        const p = gamePoint(e);
        ex.web_pointer(2, p.x, p.y, button(e), e.ctrlKey ? 1 : 0);
      }),
    );
    window.addEventListener(
      'mousemove',
      guarded((e) => {
        const p = gamePoint(e);
        ex.web_pointer(0, p.x, p.y, 0, 0);
      }),
    );
    const key = (down) =>
      guarded((e) => {
        if (ex.web_key(down, e.keyCode, e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0)) e.preventDefault();
      });
    window.addEventListener('keydown', key(1));
    window.addEventListener('keyup', key(0));
    window.addEventListener('blur', guarded(() => ex.web_focus(0)));
    window.addEventListener('focus', guarded(() => ex.web_focus(1)));
    // A hidden tab gets no animation frames: the game pauses, and its clock
    // starts again from the moment the tab shows, so no time is made up for.
    document.addEventListener('visibilitychange', guarded(() => ex.web_focus(document.hidden ? 0 : 1)));
  }

  function frame() {
    if (!state.ready) return;
    guarded(() => {
      if (!state.exports.web_step()) {
        state.closed = true;
        if (note.hidden) show('The puzzle has been closed. Open the file again to play once more.', false);
      }
    })();
    if (state.ready && !state.closed) requestAnimationFrame(frame);
  }

  // --- start -------------------------------------------------------------------------

  async function start() {
    let parts;
    try {
      parts = {};
      for (const name of ['player', 'data', 'box', 'script']) parts[name] = readPart(name, false);
      parts.link = readPart('link', true);
    } catch (e) {
      damaged(e.message);
      return;
    }
    for (const [name, file] of Object.entries(kFiles)) if (parts[name]) putFile(kDir + '/' + file, parts[name]);
    await decodePictures([parts.box, parts.data]);

    const imports = {
      // A system call the page does not keep answers "not supported" rather
      // than leaving the whole module unable to start.
      wasi_snapshot_preview1: new Proxy(wasi, {
        get: (calls, name) => (name in calls ? calls[name] : () => E.NOSYS),
      }),
      vindral: {
        now: () => performance.now(),
        present,
        message: (ptr, fatal) => show(cString(ptr), fatal !== 0 && fatal !== 2 ? true : false),
        open_link: (ptr) => {
          const url = cString(ptr);
          if (/^https?:\/\//i.test(url)) window.open(url, '_blank', 'noopener');
        },
        cursor: (kind) => {
          canvas.style.cursor = kind === 1 ? 'wait' : kind === 2 ? 'pointer' : 'default';
        },
        picture_size: (length, hash, wPtr, hPtr) => {
          const p = pictures.get(length + ':' + (hash >>> 0));
          if (!p) return 0;
          view().setInt32(wPtr, p.width, true);
          view().setInt32(hPtr, p.height, true);
          return 1;
        },
        picture_pixels: (length, hash, out, pitch, channels) => {
          const p = pictures.get(length + ':' + (hash >>> 0));
          if (!p) return;
          const mem = new Uint8Array(memory.buffer);
          for (let y = 0; y < p.height; y++) {
            let d = out + y * pitch;
            let s = y * p.width * 4;
            for (let x = 0; x < p.width; x++, s += 4) {
              if (channels === 1) {
                mem[d++] = p.rgba[s];
              } else {
                mem[d++] = p.rgba[s + 2];
                mem[d++] = p.rgba[s + 1];
                mem[d++] = p.rgba[s];
              }
            }
          }
        },
        font_metrics: (px, flags, aPtr, dPtr) => {
          const m = metricsOf(px, flags);
          view().setInt32(aPtr, m.ascent, true);
          view().setInt32(dPtr, m.descent, true);
        },
        glyph: (code, px, flags, out, width, height) => {
          const m = metricsOf(px, flags);
          if (glyphCanvas.width < width || glyphCanvas.height < height) {
            glyphCanvas.width = Math.max(glyphCanvas.width, width);
            glyphCanvas.height = Math.max(glyphCanvas.height, height);
          }
          glyphPen.clearRect(0, 0, width, height);
          glyphPen.font = fontOf(px, flags);
          glyphPen.fillStyle = '#fff';
          glyphPen.textBaseline = 'alphabetic';
          const text = String.fromCodePoint(code);
          glyphPen.fillText(text, 4, m.ascent);
          const alpha = glyphPen.getImageData(0, 0, width, height).data;
          const dst = bytesAt(out, width * height);
          for (let i = 0; i < width * height; i++) dst[i] = alpha[i * 4 + 3];
          return Math.round(glyphPen.measureText(text).width);
        },
      },
    };

    let instance;
    try {
      ({ instance } = await WebAssembly.instantiate(parts.player, imports));
    } catch (e) {
      damaged(kPartNames.player);
      return;
    }
    memory = instance.exports.memory;
    state.exports = instance.exports;
    const size = screenSize();
    state.width = size.width;
    state.height = size.height;
    canvas.width = size.width;
    canvas.height = size.height;
    fit();
    state.ready = true;
    let started = 0;
    try {
      instance.exports._initialize();
      const debug = Number(new URLSearchParams(location.search).get('debug') || 0);
      started = instance.exports.web_start(size.width, size.height, debug);
    } catch (e) {
      stop(e);
      return;
    }
    if (!started) {
      state.ready = false;
      if (!state.failed) damaged(kPartNames.data);
      return;
    }
    listen();
    requestAnimationFrame(frame);
  }

  start();
})();
