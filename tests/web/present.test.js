// The web present in Debian's headless chromium, opened from file URLs.
// Environment: VINDRAL_WEB_PAGES, a folder of pages made by
// "vindral --make-present BOX OUT --web" from every sample box (the first in
// name order is played), and VINDRAL_WEB_SHOTS, where screenshots go.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const pagesDir = process.env.VINDRAL_WEB_PAGES;
const shotsDir = process.env.VINDRAL_WEB_SHOTS || pagesDir;
const pages = fs.readdirSync(pagesDir).filter((f) => f.endsWith('.html')).sort();

let browser;
test.before(async () => {
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions'],
  });
});
test.after(async () => {
  if (browser) await browser.close();
});

// A page with everything it says to the console and every request it makes recorded.
async function open(file, viewport = { width: 1024, height: 768 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warn') problems.push(m.type() + ': ' + m.text());
  });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('request', (r) => {
    if (!r.url().startsWith('file:')) problems.push('request: ' + r.url());
  });
  await page.goto('file://' + file);
  return { page, problems };
}

async function waitReady(page) {
  await page.waitForFunction(() => window.vindral && (window.vindral.failed || window.vindral.exports) &&
    (window.vindral.failed || window.vindral.exports.web_query(0, 0) > 0), { timeout: 30000 });
  const failed = await page.evaluate(() => window.vindral.failed);
  assert.strictEqual(failed, '', 'the page shows: ' + failed);
}

const q = (page, what, i = 0) => page.evaluate((w, k) => window.vindral.exports.web_query(w, k), what, i);
const frames = (page, n) =>
  page.evaluate((count) => new Promise((done) => {
    let left = count;
    const step = () => (--left <= 0 ? done() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), n);

// The pieces as the page's state tells them.
async function pieces(page) {
  return page.evaluate(() => {
    const ex = window.vindral.exports;
    const list = [];
    for (let i = 0; i < ex.web_query(0, 0); i++) {
      list.push({
        i, group: ex.web_query(10, i), x: ex.web_query(11, i), y: ex.web_query(12, i),
        px: ex.web_query(13, i), py: ex.web_query(14, i), angle: ex.web_query(15, i),
        rect: [16, 17, 18, 19].map((w) => ex.web_query(w, i)),
      });
    }
    return list;
  });
}

// A screen point where piece i is the one picked (it lies on top there), or
// null. Points under the windows over the table are left out: the title
// strip, the control panel with the picture below it (top left) and the
// link's banner along the bottom, which a press would follow.
async function grabPoint(page, p) {
  return page.evaluate((piece) => {
    const ex = window.vindral.exports;
    const covered = (x, y) => y < 24 || y > window.vindral.height - 46 || (x < 170 && y < 320);
    const [l, t, r, b] = piece.rect;
    for (let step = 8; step >= 2; step /= 2) {
      for (let y = t + step; y < b; y += step)
        for (let x = l + step; x < r; x += step)
          if (!covered(x, y) && ex.web_query(4, (x << 16) | y) === piece.i) return { x, y };
    }
    return null;
  }, p);
}

// Carries piece p by (dx, dy) screen pixels with the mouse, as a player would.
async function carry(page, from, dx, dy) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / window.vindral.width };
  });
  const at = (x, y) => [box.left + x * box.scale, box.top + y * box.scale];
  await page.mouse.move(...at(from.x, from.y));
  await page.mouse.down();
  await frames(page, 2);
  const steps = 6;
  for (let s = 1; s <= steps; s++) {
    await page.mouse.move(...at(from.x + (dx * s) / steps, from.y + (dy * s) / steps));
    await frames(page, 1);
  }
  await frames(page, 2);
  await page.mouse.up();
  await frames(page, 3);
}

// A neighbour of p in the picture: a piece one edge to its right or below.
function neighbourOf(list, p, size) {
  return list.find((o) => o !== p && o.angle === 0 &&
    ((Math.abs(o.px - p.px - size) <= size / 4 && Math.abs(o.py - p.py) <= size / 4) ||
     (Math.abs(o.py - p.py - size) <= size / 4 && Math.abs(o.px - p.px) <= size / 4)));
}

test('the page opens from a file with no console error and shows the pieces', async () => {
  const { page, problems } = await open(path.join(pagesDir, pages[0]));
  await waitReady(page);
  await frames(page, 10);
  assert.ok((await q(page, 0)) > 1, 'the puzzle has pieces');
  assert.strictEqual(await q(page, 1), 0, 'nothing is joined at the start');
  const shot = path.join(shotsDir, 'web_present.png');
  await page.screenshot({ path: shot });
  // The screen shows the table with its pieces: many colours, not one blank fill.
  const colours = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | d[i + 2] >> 4);
    return seen.size;
  });
  assert.ok(colours > 200, 'the canvas shows a picture (' + colours + ' colours)');
  assert.deepStrictEqual(problems, []);
  await page.close();
});

test('a piece carried beside its neighbour snaps to it', async () => {
  const { page, problems } = await open(path.join(pagesDir, pages[0]));
  await waitReady(page);
  await frames(page, 5);
  const size = await q(page, 3);
  const list = await pieces(page);
  let done = false;
  for (const p of list) {
    if (p.angle !== 0) continue;
    const n = neighbourOf(list, p, size);
    if (!n) continue;
    const from = await grabPoint(page, p);
    if (!from) continue;
    // Dropped a few pixels off the exact place: the snap puts it right.
    const dx = n.x + (p.px - n.px) - p.x + 3, dy = n.y + (p.py - n.py) - p.y - 2;
    await carry(page, from, dx, dy);
    const after = await pieces(page);
    const a = after[p.i], b = after[n.i];
    assert.ok(a.group >= 0 && a.group === b.group, 'the two pieces make one group');
    assert.strictEqual(a.x - b.x, a.px - b.px, 'joined exactly across');
    assert.strictEqual(a.y - b.y, a.py - b.py, 'joined exactly down');
    assert.ok((await q(page, 1)) > 0, 'the connected share went up');
    done = true;
    break;
  }
  assert.ok(done, 'a piece and its neighbour could be found');
  assert.deepStrictEqual(problems, []);
  await page.close();
});

test('putting the whole puzzle together shows the congratulation', async () => {
  const { page, problems } = await open(path.join(pagesDir, pages[0]), { width: 1600, height: 1000 });
  await waitReady(page);
  await frames(page, 5);
  const size = await q(page, 3);
  const W = await page.evaluate(() => window.vindral.width), H = await page.evaluate(() => window.vindral.height);
  let list = await pieces(page);
  // Where the finished picture will lie: the middle of the screen.
  const picW = Math.max(...list.map((p) => p.px)) + 2 * size, picH = Math.max(...list.map((p) => p.py)) + 2 * size;
  const ox = Math.round(W / 2 - picW / 2), oy = Math.round(H / 2 - picH / 2);
  const region = [ox - size, oy - size, ox + picW + size, oy + picH + size];
  const inRegion = (r) => r[2] >= region[0] && r[0] <= region[2] && r[3] >= region[1] && r[1] <= region[3];
  // First the loose pieces lying there go to the sides, so none ends up under the picture.
  let spot = 0;
  const spots = [];
  for (let y = 60; y < H - 2 * size; y += size / 2)
    for (const x of [190, region[0] - size - 10, region[2] + 10, W - 2 * size])
      if (x > 180 && x + 2 * size < W && (x + 2 * size < region[0] || x > region[2])) spots.push([x, y]);
  for (let round = 0; round < 4; round++) {
    list = await pieces(page);
    const lying = list.filter((p) => p.rect[2] !== -1 && inRegion(p.rect));
    if (lying.length === 0) break;
    for (const p of lying) {
      const me = (await pieces(page))[p.i];
      const from = await grabPoint(page, me);
      if (!from) continue;
      const [sx, sy] = spots[spot++ % spots.length];
      await carry(page, from, sx - me.rect[0], sy - me.rect[1]);
    }
  }
  list = await pieces(page);
  const anchor = list.find((p) => p.angle === 0);
  assert.ok(anchor, 'an upright piece to build on');
  const start = await grabPoint(page, anchor);
  assert.ok(start, 'the first piece can be taken');
  await carry(page, start, ox + anchor.px - anchor.x, oy + anchor.py - anchor.y);
  for (let round = 0; round < 6 && (await q(page, 1)) < 100; round++) {
    for (const p of list) {
      const now = await pieces(page);
      const a = now[anchor.i], me = now[p.i];
      if (me.i === a.i || me.angle !== 0 || (me.group >= 0 && me.group === a.group)) continue;
      const from = await grabPoint(page, me);
      if (!from) continue;
      await carry(page, from, a.x + (me.px - a.px) - me.x, a.y + (me.py - a.py) - me.y);
      if ((await q(page, 1)) === 100) break;
    }
  }
  assert.strictEqual(await q(page, 1), 100, 'every piece joined');
  await page.waitForFunction(() => window.vindral.exports.web_query(5, 0) === 1, { timeout: 10000 });
  await frames(page, 10);
  const text = await page.evaluate(() => {
    const ex = window.vindral.exports;
    const at = ex.web_message_text();
    const b = new Uint8Array(ex.memory.buffer);
    let end = at;
    while (b[end]) end++;
    return new TextDecoder().decode(b.slice(at, end));
  });
  // The sender's message of the page (tests/web/run.sh) is the congratulation.
  assert.match(text, /Well done, the whole picture is yours\./, 'the message: ' + text);
  await page.screenshot({ path: path.join(shotsDir, 'web_present_done.png') });
  assert.deepStrictEqual(problems, []);
  await page.close();
});

test('a small window shows the whole 800 x 600 screen scaled down', async () => {
  const { page, problems } = await open(path.join(pagesDir, pages[0]), { width: 640, height: 480 });
  await waitReady(page);
  const size = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { w: window.vindral.width, h: window.vindral.height, shownW: r.width, shownH: r.height };
  });
  assert.strictEqual(size.w, 800);
  assert.strictEqual(size.h, 600);
  assert.ok(size.shownW <= 640 && size.shownH <= 480, 'scaled to fit: ' + JSON.stringify(size));
  // A larger window later: the screen grows on the page as far as its pixels go.
  await page.setViewport({ width: 1000, height: 760 });
  await frames(page, 3);
  const shown = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width);
  assert.strictEqual(shown, 800);
  assert.deepStrictEqual(problems, []);
  await page.close();
});

test('a page made from every sample box opens without a console error', async () => {
  for (const file of pages) {
    const { page, problems } = await open(path.join(pagesDir, file));
    await waitReady(page);
    await frames(page, 5);
    assert.ok((await q(page, 0)) > 1, file + ' shows its pieces');
    assert.deepStrictEqual(problems, [], file);
    await page.close();
  }
});

test('damaged embedded data shows a clear message instead of a blank canvas', async () => {
  const original = fs.readFileSync(path.join(pagesDir, pages[0]), 'latin1');
  const cases = [
    // One character of the box's data changed.
    ['box', original.replace(/(id="part-box"[^>]*>\n)(.)/, (m, head, c) => head + (c === 'A' ? 'B' : 'A'))],
    // The player cut short: the page was truncated in the middle of it.
    ['player', original.replace(/(id="part-player"[^>]*>\n)([\s\S]{5000})[\s\S]*?(<\/script>)/, '$1$2$3')],
  ];
  for (const [name, text] of cases) {
    assert.notStrictEqual(text, original, name + ': the damage was made');
    const file = path.join(pagesDir, 'damaged-' + name + '.htm');
    fs.writeFileSync(file, text, 'latin1');
    const { page } = await open(file);
    await page.waitForFunction(() => window.vindral && window.vindral.failed, { timeout: 30000 });
    const shown = await page.evaluate(() => {
      const note = document.getElementById('note');
      return { text: note.textContent, visible: !note.hidden, canvas: !document.getElementById('screen').hidden };
    });
    assert.ok(shown.visible && !shown.canvas, name + ': the message replaces the canvas');
    assert.match(shown.text, /damaged/, name);
    await page.close();
    fs.unlinkSync(file);
  }
});
