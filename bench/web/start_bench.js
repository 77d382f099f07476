// How long the browser build takes to reach an interactive home screen in
// headless chromium, and where the time goes, with the loading scene's own
// waits (the anchor, "?loading=full") and without them (what the page does),
// side by side. Each load is cold: a fresh browser context, nothing cached.
//   bench/web/start.sh [RUNS]   (builds nothing; ./setup.sh web and the debug server first)
// Needs ZEM_WEB_SITE, ZEM_SERVER and playwright-core on NODE_PATH, as tests/web/run.sh sets them.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const runs = Number(process.argv[2] || 5);

function startServer(dataDir) {
  return new Promise((resolve, reject) => {
    const p = spawn(process.env.ZEM_SERVER,
      ['--listen', '127.0.0.1:0', '--data-dir', dataDir, '--web', process.env.ZEM_WEB_SITE, '--threads', '2']);
    let log = '';
    const seen = (chunk) => {
      log += chunk;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(log);
      if (m) resolve({ process: p, port: Number(m[1]) });
    };
    p.stdout.on('data', seen);
    p.stderr.on('data', seen);
    p.on('exit', (code) => reject(new Error('zembrick-server exited (' + code + '):\n' + log)));
  });
}

async function once(browser, url) {
  const context = await browser.newContext({
    viewport: { width: 480, height: 800 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true, locale: 'en-US' });
  const page = await context.newPage();
  await page.goto(url);
  const end = Date.now() + 60000;
  let s = {};
  for (;;) {
    s = JSON.parse(await page.evaluate(
      () => (typeof Module !== 'undefined' && Module.calledRun ? UTF8ToString(Module._zem_state()) : '{}')));
    if (s.scene === 'MainGame' && s.lane !== undefined && s.startMs && s.startMs.home > 0) break;
    if (Date.now() > end) throw new Error('no home screen: ' + JSON.stringify(s));
    await new Promise((r) => setTimeout(r, 20));
  }
  const files = await page.evaluate(() => {
    const out = {};
    for (const e of performance.getEntriesByType('resource')) {
      const name = e.name.split('/').pop().split('?')[0];
      if (name.startsWith('zembrick.')) out[name] = e.responseEnd;
    }
    const js = performance.getEntriesByType('navigation')[0];
    out.html = js ? js.responseEnd : 0;
    return out;
  });
  await context.close();
  const m = s.startMs;
  return {
    html: files.html, js: files['zembrick.js'] || 0, data: files['zembrick.data'] || 0, wasm: files['zembrick.wasm'] || 0,
    main: m.main, driver: m.driver, started: m.started, firstFrame: m.firstFrame, poolsStart: m.poolsStart, barFull: m.barFull, home: m.home,
  };
}

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
}

(async () => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zem-start-'));
  const server = await startServer(dataDir);
  const browser = await chromium.launch({
    executablePath: process.env.ZEM_CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--disable-gpu', '--disable-quic',
      '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'] });
  const base = 'http://127.0.0.1:' + server.port + '/';
  const results = { anchor: [], page: [] };
  try {
    for (let i = 0; i < runs; ++i) {
      results.anchor.push(await once(browser, base + '?loading=full'));
      results.page.push(await once(browser, base));
    }
  } finally {
    await browser.close();
    server.process.kill('SIGTERM');
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
  // Each step, in milliseconds since the page was opened, and each phase's share.
  const steps = ['html', 'js', 'wasm', 'data', 'main', 'driver', 'started', 'firstFrame', 'poolsStart', 'barFull', 'home'];
  const label = {
    html: 'page fetched', js: 'script fetched', wasm: 'module fetched', data: 'content fetched',
    main: 'module compiled, main()', driver: 'WebGL2 and shaders made', started: 'game data read', firstFrame: 'first frame drawn',
    poolsStart: 'loading work begins', barFull: 'loading bar full', home: 'home screen interactive' };
  console.log('web start, ' + runs + ' cold loads each, 480x800, median ms since the page was opened');
  console.log('step'.padEnd(28) + 'with the loading waits'.padStart(24) + 'page as built'.padStart(16));
  for (const k of steps)
    console.log(label[k].padEnd(28) + median(results.anchor.map((r) => r[k])).toFixed(0).padStart(24) +
      median(results.page.map((r) => r[k])).toFixed(0).padStart(16));
  const homes = (rs) => rs.map((r) => (r.home / 1000).toFixed(2)).join(' ');
  console.log('home screen, each run (s): anchor ' + homes(results.anchor) + ' | page ' + homes(results.page));
})().catch((e) => { console.error(e); process.exit(1); });
