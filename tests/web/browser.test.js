// The browser build played in headless chromium as a phone player would:
// the page comes from zembrick-server --web, the loading bar runs, a tap
// starts a run, swipes change lanes (read back from the game), the picture
// is not blank, the run's score reaches the server, and a room the page
// makes on the server's room service is seen and joined by another player.
// Then the page plays the game's sound files, records a race with the page's
// media recorder and races a desktop game (the autopilot, drawn offscreen)
// through the server's quick match: the page's hero runs into something,
// loses, the desktop wins, and both results reach the server; the video of
// the race is kept and saved as a download.
//
// Needs: ZEM_WEB_SITE (build/web/site), ZEM_SERVER (a zembrick-server),
// ZEM_GAME (the desktop zembrick; without it the race is skipped),
// playwright-core on NODE_PATH and Debian's chromium. tests/web/run.sh sets
// them up. Measures go to stdout and, with ZEM_WEB_REPORT=FILE, to a file.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const site = process.env.ZEM_WEB_SITE;
const serverExe = process.env.ZEM_SERVER;
const gameExe = process.env.ZEM_GAME || '';
const shots = process.env.ZEM_WEB_SHOTS || '';
const measures = {};

function startServer(dataDir) {
  return new Promise((resolve, reject) => {
    const p = spawn(serverExe, ['--listen', '127.0.0.1:0', '--data-dir', dataDir, '--web', site, '--threads', '2']);
    let log = '';
    const seen = (chunk) => {
      log += chunk;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(log);
      if (m) resolve({ process: p, port: Number(m[1]), log: () => log });
    };
    p.stdout.on('data', seen);
    p.stderr.on('data', seen);
    p.on('exit', (code) => reject(new Error('zembrick-server exited (' + code + '):\n' + log)));
  });
}

async function post(port, script, body) {
  const r = await fetch('http://127.0.0.1:' + port + '/' + script, {
    method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body });
  return r.text();
}

async function until(what, check, seconds, step = 100) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, step));
  }
}

test('a phone player in the browser', { timeout: 480000 }, async (t) => {
  assert.ok(site && fs.existsSync(path.join(site, 'index.html')), 'ZEM_WEB_SITE must hold the built page');
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zem-web-'));
  const server = await startServer(dataDir);
  const browser = await chromium.launch({
    // Playwright gives the browser a fresh profile of its own.
    executablePath: process.env.ZEM_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--disable-gpu', '--disable-quic',
      '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const context = await browser.newContext({ acceptDownloads: true,
    viewport: { width: 480, height: 800 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true, locale: 'en-US' });
  const page = await context.newPage();
  let desktop = null, desktopDir = null;  // the desktop player of the race
  const problems = [];
  const fetched = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
  page.on('pageerror', (e) => problems.push('page: ' + e.message));
  page.on('requestfailed', (r) => problems.push('request failed: ' + r.url()));
  page.on('response', async (r) => {
    if (r.status() >= 400) problems.push('HTTP ' + r.status() + ' ' + r.url());
    const length = Number((await r.allHeaders())['content-length'] || 0);
    fetched.push({ url: r.url(), bytes: length, encoding: (await r.allHeaders())['content-encoding'] || '' });
  });
  const cdp = await context.newCDPSession(page);
  const state = async () => JSON.parse(await page.evaluate(
    () => (typeof Module !== 'undefined' && Module.calledRun ? UTF8ToString(Module._zem_state()) : '{}')));
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
  // A button where the game lays it out (zem_tap_point), tapped as a finger would.
  const viewport = page.viewportSize();
  const tapButton = async (what) => {
    const at = await page.evaluate((w) => UTF8ToString(Module.ccall('zem_tap_point', 'number', ['string'], [w])), what);
    if (!at) return false;
    const [fx, fy] = at.split(',').map(Number);
    await tap(fx * viewport.width, fy * viewport.height);
    return true;
  };
  const tap = async (x, y) => { await touch('touchStart', x, y); await page.waitForTimeout(60); await touch('touchEnd'); };
  // Each touch sent waits for the page to take it (about 0.15 s here), which
  // is slower than a double tap: the four go out together and the page
  // spreads them over four frames.
  const doubleTap = (x, y) => Promise.all([touch('touchStart', x, y), touch('touchEnd'), touch('touchStart', x, y),
    touch('touchEnd')]);
  // A finger's swipe over a few frames, from the lower middle of the screen.
  const swipe = async (dx, dy) => {
    await touch('touchStart', 240, 520);
    for (let i = 1; i <= 5; ++i) {
      await page.waitForTimeout(25);
      await touch('touchMove', 240 + (dx * i) / 5, 520 + (dy * i) / 5);
    }
    await page.waitForTimeout(25);
    await touch('touchEnd');
    // Swipes closer than a quarter second read as a double tap.
    await page.waitForTimeout(700);
  };

  try {
    await t.test('the page loads, its loading bar runs and the home screen answers', async () => {
      // The bar is read at every frame the page draws while it loads.
      await page.addInitScript(() => {
        window.zemBarSeen = [];
        const look = () => {
          if (typeof Module !== 'undefined' && Module.calledRun) {
            const s = JSON.parse(UTF8ToString(Module._zem_state()));
            if (s.scene === 'MainGame') return;
            if (s.scene === 'Loading' && s.loading >= 0) window.zemBarSeen.push(Math.round(s.loading * 10));
          }
          requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      });
      const started = Date.now();
      await page.goto('http://127.0.0.1:' + server.port + '/');
      const home = await until('the home screen', async () => {
        const s = await state();
        return s.scene === 'MainGame' && s.frames > 0 && s.lane !== undefined && s;
      }, 60, 50);
      measures.homeSeconds = (Date.now() - started) / 1000;
      // Where the start's time went (ms since the page was opened).
      measures.startMs = home.startMs;
      const seen = new Set(await page.evaluate(() => window.zemBarSeen));
      // The bar was seen part way and full.
      assert.ok([...seen].some((v) => v > 0 && v < 10), 'loading bar part way: ' + [...seen]);
      assert.ok(seen.has(10), 'loading bar full: ' + [...seen]);
      measures.download = fetched.filter((f) => f.url.startsWith('http://127.0.0.1:' + server.port + '/'));
      measures.downloadBytes = measures.download.reduce((n, f) => n + f.bytes, 0);
      const wasm = measures.download.find((f) => f.url.endsWith('.wasm'));
      assert.ok(wasm && wasm.encoding === 'gzip', 'the module comes compressed');
    });

    await t.test('a room made from the page is listed in the lobby and another player joins it', async () => {
      const version = 'browser-check', room = 'made-in-the-page';
      await page.evaluate(([v, r]) => Module.ccall('zem_rooms_open', null, ['string', 'string'], [v, r]), [version, room]);
      const mine = await until('the page in its room', async () => {
        const r = (await state()).rooms;
        return r && r.room === room && r;
      }, 15);
      assert.ok(mine.connected && mine.master && mine.players === 1, JSON.stringify(mine));
      // The other player speaks the protocol over a WebSocket of its own.
      const other = await page.evaluate(async ([url, v, r]) => {
        const text = (t) => { const b = new TextEncoder().encode(t); return [b.length & 255, b.length >> 8, ...b]; };
        const ws = new WebSocket(url);
        ws.binaryType = 'arraybuffer';
        window.otherPlayer = ws;
        const inbox = [];
        ws.onmessage = (e) => inbox.push(new Uint8Array(e.data));
        await new Promise((ok, fail) => { ws.onopen = ok; ws.onerror = () => fail(new Error('no socket to ' + url)); });
        const next = async (types) => {
          for (const end = Date.now() + 10000; Date.now() < end;) {
            const i = inbox.findIndex((m) => types.includes(m[1]));
            if (i >= 0) return inbox.splice(i, 1)[0];
            await new Promise((wake) => setTimeout(wake, 50));
          }
          throw new Error('no message ' + types + ' from the room service');
        };
        ws.send(new Uint8Array([1, 0x01, ...text(v), ...text('Other')]));
        await next([0x41]);
        const list = await next([0x42]);
        const view = new DataView(list.buffer);
        const rooms = [];
        for (let n = view.getUint16(2, true), o = 4; n > 0; --n) {
          const length = view.getUint16(o, true);
          const name = new TextDecoder().decode(list.subarray(o + 2, o + 2 + length));
          o += 2 + length;
          rooms.push([name, list[o], list[o + 1], list[o + 2]]);
          o += 3;
        }
        ws.send(new Uint8Array([1, 0x04, ...text(r)]));
        const answer = await next([0x43, 0x44]);
        return { rooms, answer: answer[1], created: answer[2] };
      }, ['ws://127.0.0.1:' + server.port + '/rooms', version, room]);
      // Listed as one player of two, open; joined (0x43), not made (0).
      assert.deepStrictEqual(other, { rooms: [[room, 1, 2, 1]], answer: 0x43, created: 0 });
      await until('the page to see the other player', async () => (await state()).rooms.players === 2, 10);
      await page.evaluate(() => window.otherPlayer.close());
    });

    await t.test('a tap starts a run and swipes move the hero between lanes', async () => {
      await page.waitForTimeout(1000);
      await tap(240, 560);
      await until('the run to start', async () => (await state()).statusGame === 2, 20);
      const lanes = [];
      for (const [dx, want] of [[-160, -1], [160, 0], [160, 1], [-160, 0]]) {
        await swipe(dx, 0);
        const s = await until('lane ' + want, async () => { const v = await state(); return v.lane === want && v; }, 5);
        lanes.push(s.lane);
      }
      assert.deepStrictEqual(lanes, [-1, 0, 1, 0]);
    });

    await t.test('the picture is not blank', async () => {
      const png = await page.screenshot({ path: shots ? path.join(shots, 'run-480x800.png') : undefined });
      const colours = await page.evaluate(async (b64) => {
        const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        const d = g.getImageData(0, 0, c.width, c.height).data;
        const seen = new Set();
        for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
        return seen.size;
      }, png.toString('base64'));
      assert.ok(colours > 40, 'only ' + colours + ' colours on screen');
    });

    await t.test('frames per second in play at 480x800', async () => {
      const samples = [];
      for (let i = 0; i < 5; ++i) {
        await page.waitForTimeout(1000);
        const s = await state();
        if (s.statusGame === 2) samples.push(s.fps);
      }
      measures.fps = samples;
      assert.ok(samples.length > 0 && samples.every((f) => f > 0), 'frames ran: ' + samples);
    });

    await t.test('the run ends and its score reaches the server', async () => {
      // The first-run guide waits for a jump, a roll, a double tap (the
      // hoverboard) and the head start; then the hero runs until it hits something.
      // Each prompt waits for its command; a command the hero cannot take
      // yet (a board in mid-roll) is simply given again.
      let boardTries = 0;
      const commands = {
        0: () => swipe(-160, 0), 1: () => swipe(160, 0), 2: () => swipe(0, -160), 3: () => swipe(0, 160),
        // On a slow machine the two taps may land more than a quarter second
        // apart; after a few tries the keyboard's Space calls the board.
        4: async () => {
          if (++boardTries > 4) { measures.boardByKey = true; await page.keyboard.press(' '); }
          else await doubleTap(240, 420);
          await page.waitForTimeout(800);
        },
        5: async () => { await tap(418, 737); await page.waitForTimeout(700); },
      };
      for (let i = 0; i < 30; ++i) {
        const step = (await state()).guideStep;
        if (!(step in commands)) break;
        await commands[step]();
      }
      assert.strictEqual((await state()).guideStep, -1, 'the first-run guide ended');
      const end = Date.now() + 150000;
      let over = false;
      for (let i = 0; Date.now() < end && !over; ++i) {
        const s = await state();
        over = s.statusGame === 5 || s.statusGame === 0;
        if (shots && i % 20 === 0) await page.screenshot({ path: path.join(shots, 'run-' + i + '.png') });
        await page.waitForTimeout(500);
      }
      assert.ok(over, 'the run did not end');
      // The home screen posts the starting record (100); the run's end posts the new one.
      const best = await until('a new best score', async () => { const s = await state(); return s.best > 100 && s.best; }, 60);
      if (shots) await page.screenshot({ path: path.join(shots, 'run-end-480x800.png') });
      let last = '', waited = 0;
      const rows = await until('the score on the server', async () => {
        const text = (last = await post(server.port, 'GetScoreZR.php', 'table=useZembrick&limit=30'));
        if (shots) await page.screenshot({ path: path.join(shots, 'waiting-' + waited + '.png') });
        // The first game's bonus and the pages after a run go on with their button in the middle.
        if (++waited % 3 === 0) await tap(240, 510);
        const found = text.trim().split('\n').filter((l) => Math.abs(Number(l.split(';')[2]) - best) <= 1);
        return found.length > 0 && found;
      }, 90, 1000).catch((e) => { throw new Error(e.message + ' (best ' + best + ', board: ' + last + ')'); });
      measures.best = best;
      measures.board = rows;
      if (shots) await page.screenshot({ path: path.join(shots, 'after-run-480x800.png') });
    });

    await t.test('the progress survives a reload (local storage, scrambled as on the desktop)', async () => {
      await page.reload();
      const s = await until('the home screen again', async () => {
        const v = await state();
        return v.scene === 'MainGame' && v.lane !== undefined && v;
      }, 60, 100);
      assert.ok(Math.abs(s.best - measures.best) <= 1, 'best ' + s.best + ' after the reload, ' + measures.best + ' before');
      const keys = await page.evaluate(() => Object.keys(localStorage));
      assert.ok(keys.includes('zembrick/SaveScore') && keys.includes('zembrick/SaveScoremh'), keys.join(' '));
    });

    await t.test('the tab hidden and shown again is the game going behind and coming back', async () => {
      const show = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { value: h, configurable: true });
        Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      assert.strictEqual((await state()).inFront, true);
      await show(true);
      await until('the game behind', async () => (await state()).inFront === false, 5);
      await show(false);
      await until('the game in front again', async () => (await state()).inFront === true, 5);
    });

    await t.test('the game\'s sound files are decoded by the browser and played', async () => {
      const s = await until('every sound file decoded', async () => {
        const v = (await state()).sounds;
        return v && v.allTaken && v;
      }, 20);
      measures.sounds = s;
      assert.ok(s.files >= 20, 'sound files packed: ' + JSON.stringify(s));
      assert.strictEqual(s.decoded, s.files, JSON.stringify(s));
      assert.strictEqual(s.failed, 0);
      // The music plays from its file: a buffer as long as the file, not the built-in loop.
      const music = await page.evaluate(() => {
        const S = Module.zemAudio;
        const b = S.files.audioBackgrond;
        const playing = Object.values(S.voices).some((v) => v.src.buffer === b);
        return { seconds: b.duration, playing, context: S.ctx.state };
      });
      measures.music = music;
      assert.ok(music.seconds > 30, 'the music file is ' + music.seconds + ' s');
      assert.ok(music.playing, 'the home screen plays the music file: ' + JSON.stringify(music));
    });

    // The race is what is recorded.
    const raceSkip = { skip: gameExe ? false : 'ZEM_GAME is not set' };
    await t.test('REC on the home screen records the page with its media recorder', raceSkip, async () => {
      await until('the home screen', async () => (await state()).home, 30);
      let tapped = 0;
      const v = await until('a recording', async () => {
        const s = (await state()).video;
        if (s.recording) return s;
        // (a second tap on a recording would pause it: only after a while without one)
        if (Date.now() - tapped > 2500) {
          assert.ok(await tapButton('MainGame/UI/UIMenu/ButtonRecord'), 'the REC button is on the home screen');
          tapped = Date.now();
        }
        return false;
      }, 15);
      assert.match(v.file, /^Zembrick_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.webm$/);
    });

    await t.test('the page races a desktop game through the quick match; the first to crash loses', raceSkip,
      async () => {
      // The desktop player: the autopilot at full skill, offscreen and small.
      desktopDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zem-web-desktop-'));
      const config = path.join(desktopDir, 'game.toml');
      fs.writeFileSync(config, '[services]\nscore = "http://127.0.0.1:' + server.port + '/"\n');
      const out = fs.openSync(path.join(desktopDir, 'out'), 'w'), err = fs.openSync(path.join(desktopDir, 'err'), 'w');
      const env = { ...process.env, LANG: 'C' };
      delete env.LC_ALL;
      delete env.ZEM_OFFLINE;
      delete env.DISPLAY;
      desktop = spawn(gameExe, ['--autopilot', '--race', '--no-guide', '--size', '240x400', '--seconds', '240', '--seed', '4',
        '--autopilot-skill', '1.0', '--config', config, '--data-dir', path.join(desktopDir, 'data')],
      { env, stdio: ['ignore', out, err] });
      const exited = new Promise((done) => desktop.on('exit', (code) => done(code)));
      const started = Date.now();
      // The page asks for a match (again, if a tap went unseen and the home
      // screen stayed); the quick match pairs it with the desktop.
      let asked = 0;
      const raced = await until('the race to start', async () => {
        const s = await state();
        if (s.home && Date.now() - asked > 3000 && await tapButton('@online')) asked = Date.now();
        return s.race.started && s.race;
      }, 120, 250)
        .catch((e) => { throw new Error(e.message + '\n' + fs.readFileSync(path.join(desktopDir, 'err'), 'utf8').slice(-3000)); });
      measures.raceStartSeconds = (Date.now() - started) / 1000;
      assert.ok(raced);
      // The page's hero is left alone: it runs into something and loses.
      const lost = await until('the race to end', async () => { const r = (await state()).race; return r.result && r; }, 90, 250);
      measures.raceSeconds = (Date.now() - started) / 1000;
      if (shots) await page.screenshot({ path: path.join(shots, 'race-result-480x800.png') });
      assert.strictEqual(lost.result, 2, 'the page lost: ' + JSON.stringify(lost));
      assert.strictEqual(lost.loseNow, 1);
      assert.ok(lost.framesSent >= 5 && lost.framesShown >= 5, 'each saw the other run: ' + JSON.stringify(lost));
      // The result box goes home and the counters go to the server.
      const posted = await until('the race counters posted', async () => {
        const s = await state();
        if (s.race.resultShown) await tapButton('@raceResult');
        return s.home && s.race.winNow + s.race.loseNow + s.race.failNow === 0 && s;
      }, 30, 700);
      assert.ok(posted);
      const code = await Promise.race([exited, new Promise((r) => setTimeout(() => r('still running'), 60000))]);
      const line = fs.readFileSync(path.join(desktopDir, 'out'), 'utf8');
      assert.strictEqual(code, 0, 'the desktop game: ' + code + '\n' + fs.readFileSync(path.join(desktopDir, 'err'), 'utf8').slice(-3000));
      const result = JSON.parse(line.trim().split('\n').pop());
      measures.desktopRace = result;
      assert.strictEqual(result.race, 'won', line);
      assert.strictEqual(result.winNow, 1);
      assert.strictEqual(result.posted, true);
      assert.ok(result.framesShown >= 5 && result.framesNonBlank === result.framesShown, line);
      // The service's race list holds the desktop's win.
      const board = await post(server.port, 'GetDataMultiplayerZR.php', 'table=useZembrick&limit=30');
      measures.raceBoard = board;
      assert.ok(board.includes(';1'), 'the winner on the race list: ' + board);
    });

    await t.test('the recording is kept and saved as a download from the share dialog', raceSkip, async () => {
      // The crash stopped the recording; the browser finishes the file on the side.
      await until('the home screen', async () => (await state()).home, 30);
      assert.ok(!(await state()).video.recording, 'the crash stopped the recording');
      const v = await until('the video finished', async () => { const s = (await state()).video; return s.finished && s; }, 20);
      measures.video = v;
      assert.ok(v.bytes > 10000, 'the video has ' + v.bytes + ' bytes');
      assert.ok(v.thumbWidth > 0 && v.thumbHeight > v.thumbWidth, 'a portrait thumbnail: ' + JSON.stringify(v));
      let file = null;
      page.once('download', (d) => { file = d; });
      // SHARE VIDEO opens the dialog with a short animation; OPEN FOLDER is
      // tapped until it takes the press.
      await until('the download', async () => {
        if (file) return file;
        if (await tapButton('Dialogs/ShareVideoBox/Frame/ButtonOpenFolder')) await page.waitForTimeout(1000);
        else if ((await state()).home) {
          assert.ok(await tapButton('MainGame/UI/UIMenu/ButtonShareVideo'), 'the SHARE VIDEO button');
          await page.waitForTimeout(1000);
        }
        return file;
      }, 20, 300);
      if (shots) await page.screenshot({ path: path.join(shots, 'share-video-480x800.png') });
      assert.strictEqual(file.suggestedFilename(), v.file);
      const saved = await file.path();
      const head = fs.readFileSync(saved).subarray(0, 4);
      // A WebM (Matroska) file starts with its EBML header.
      assert.deepStrictEqual([...head], [0x1a, 0x45, 0xdf, 0xa3]);
      measures.videoDownloadBytes = fs.statSync(saved).size;
      await until('the dialog closed', async () => {
        await page.keyboard.press('Escape');
        return (await state()).home;
      }, 10, 500);
    });

    await t.test('the home screen fits phone screens: the bottom row stays inside', async () => {
      const row = ['ButtonRanking', 'ButtonHero', 'ButtonShop', 'ButtonOnline'];
      const rect = (w) => page.evaluate((n) => UTF8ToString(Module.ccall('zem_tap_point', 'number', ['string'], [n])), w);
      for (const [width, height] of [[360, 640], [390, 844], [412, 915], [480, 800]]) {
        await page.setViewportSize({ width, height });
        await until(width + 'x' + height + ' drawn', async () => {
          const s = await state();
          return s.width === width && s.height === height && s.home;
        }, 10);
        await page.waitForTimeout(500);
        if (shots) await page.screenshot({ path: path.join(shots, 'home-' + width + 'x' + height + '.png') });
        for (const name of row) {
          const at = await rect('MainGame/UI/UIMenu/' + name);
          assert.ok(at, name + ' shown at ' + width + 'x' + height);
          const [x, y, w, h] = at.split(',').map(Number);
          assert.ok(x - w / 2 >= 0 && x + w / 2 <= 1 && y + h / 2 <= 1, name + ' inside at ' + width + 'x' + height + ': ' + at);
        }
      }
    });

    await t.test('no errors on the page', () => {
      assert.deepStrictEqual(problems, []);
    });
  } finally {
    console.log('measures: ' + JSON.stringify(measures));
    if (process.env.ZEM_WEB_REPORT) fs.writeFileSync(process.env.ZEM_WEB_REPORT, JSON.stringify(measures, null, 1));
    await browser.close();
    if (desktop && desktop.exitCode === null) desktop.kill('SIGKILL');
    if (desktopDir) fs.rmSync(desktopDir, { recursive: true, force: true });
    server.process.kill('SIGTERM');
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
});
