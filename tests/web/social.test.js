// The social network in the browser build, against a real zembrick-server:
// the page logs in through the login popup (the test answers the consent
// page as the player would), the token comes back through social-done.html,
// the first login's bonus is paid, the best score is posted to /social and
// read back from the server, the friends board shows a friend's score, the
// share and invite buttons reach the service with their rewards, and the
// token is kept scrambled (never in the clear) and survives a reload. A
// closed popup cancels the login; a message not from the popup is ignored.
//
// Run by tests/web/run.sh after browser.test.js (same environment).
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const crypto = require('node:crypto');
const { chromium } = require('playwright-core');

const site = process.env.ZEM_WEB_SITE;
const serverExe = process.env.ZEM_SERVER;
const shots = process.env.ZEM_WEB_SHOTS || '';

// The return page must be registered with its exact address, port included,
// so the port is chosen before the server starts.
function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}

function startServer(dataDir, port) {
  const config = path.join(dataDir, 'server.toml');
  fs.writeFileSync(config, '[social]\npassword_rounds = 1000\nweb_redirect_uris = ["http://127.0.0.1:' + port +
    '/social-done.html"]\n');
  return new Promise((resolve, reject) => {
    const p = spawn(serverExe, ['--config', config, '--listen', '127.0.0.1:' + port, '--data-dir', dataDir, '--web',
      site, '--threads', '2']);
    let log = '';
    const seen = (chunk) => {
      log += chunk;
      if (/listening on 127\.0\.0\.1:\d+/.test(log)) resolve({ process: p, log: () => log });
    };
    p.stdout.on('data', seen);
    p.stderr.on('data', seen);
    p.on('exit', (code) => reject(new Error('zembrick-server exited (' + code + '):\n' + log)));
  });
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

// A player of the service outside the page: an account, and a token
// through the same consent form (a native app's loopback return).
function socialClient(base) {
  const form = (fields) => new URLSearchParams(fields).toString();
  const postForm = (url, fields, headers = {}) => fetch(base + url, { method: 'POST', redirect: 'manual',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded', ...headers }, body: form(fields) });
  return {
    async signUp(login, firstName, name) {
      const r = await postForm('/social/accounts', { login, password: 'password-' + login, first_name: firstName, name });
      return (await r.json()).id;
    },
    async token(login) {
      const verifier = crypto.randomBytes(48).toString('base64url');
      const challenge = crypto.createHash('sha256').update(verifier).digest('base64url');
      const redirect = 'http://127.0.0.1:40000/callback';
      const consent = await postForm('/social/dialog/oauth', { response_type: 'code', client_id: 'zembrick',
        redirect_uri: redirect, scope: 'user_friends,public_profile,publish_actions', state: 's',
        code_challenge: challenge, code_challenge_method: 'S256', login, password: 'password-' + login,
        action: 'allow', perm_user_friends: 'on', perm_publish_actions: 'on' });
      if (consent.status !== 302) throw new Error('consent of ' + login + ': HTTP ' + consent.status + ' ' + await consent.text());
      const code = new URL(consent.headers.get('location')).searchParams.get('code');
      const t = await postForm('/social/oauth/access_token', { grant_type: 'authorization_code', code,
        client_id: 'zembrick', redirect_uri: redirect, code_verifier: verifier });
      return (await t.json()).access_token;
    },
    async graph(method, target, token, fields) {
      const headers = { Authorization: 'Bearer ' + token };
      const r = method === 'POST' ? await postForm('/social' + target, fields, headers)
        : await fetch(base + '/social' + target, { headers });
      return r.json();
    },
  };
}

test('the social network in the browser', { timeout: 240000 }, async (t) => {
  assert.ok(site && fs.existsSync(path.join(site, 'social-done.html')), 'ZEM_WEB_SITE must hold the built page');
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zem-web-social-'));
  const port = await freePort();
  const server = await startServer(dataDir, port);
  const origin = 'http://127.0.0.1:' + port;
  const social = socialClient(origin);
  const browser = await chromium.launch({
    executablePath: process.env.ZEM_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--disable-gpu', '--disable-quic',
      '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const context = await browser.newContext({
    viewport: { width: 480, height: 800 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true, locale: 'en-US' });
  const page = await context.newPage();
  const problems = [], consoleText = [];
  let pageToken = '';
  const watch = (p, who) => {
    p.on('console', (m) => {
      consoleText.push(m.text());
      if (m.type() === 'error') problems.push(who + ' console: ' + m.text() + ' ' + m.location().url);
    });
    p.on('pageerror', (e) => problems.push(who + ': ' + e.message));
    p.on('response', async (r) => {
      if (r.status() >= 400) problems.push(who + ' HTTP ' + r.status() + ' ' + r.url());
      if (r.url().endsWith('/social/oauth/access_token')) pageToken = (await r.json()).access_token || '';
    });
  };
  watch(page, 'page');
  const state = async () => JSON.parse(await page.evaluate(
    () => (typeof Module !== 'undefined' && Module.calledRun ? UTF8ToString(Module._zem_state()) : '{}')));
  const cdp = await context.newCDPSession(page);
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
  const tap = async (x, y) => { await touch('touchStart', x, y); await page.waitForTimeout(60); await touch('touchEnd'); };
  const call = (what) => page.evaluate((w) => Module.ccall('zem_social', null, ['string'], [w]), what);
  const home = () => until('the home screen', async () => {
    const s = await state();
    return s.scene === 'MainGame' && s.lane !== undefined && s;
  }, 60, 100);

  try {
    // Ana plays in the browser; Bo, her friend, has an app score of 9000.
    const ana = await social.signUp('ana', 'Ana', 'Ana Lee');
    const bo = await social.signUp('bob', 'Bo', 'Bo Rivers Jr');
    const anaToken = await social.token('ana'), boToken = await social.token('bob');
    await social.graph('POST', '/me/friends', boToken, { to: ana });
    await social.graph('POST', '/me/friends', anaToken, { to: bo });
    assert.deepStrictEqual(await social.graph('POST', '/me/scores', boToken, { score: '9000' }), { success: true });

    await t.test('a closed login popup is a cancelled login, and a message from elsewhere is not an answer', async () => {
      await page.goto(origin + '/');
      await home();
      let popupCame = context.waitForEvent('page', { timeout: 15000 });
      await call('login');
      let popup = await popupCame;
      await popup.waitForSelector('#login');
      await popup.close();
      await until('the login given up', async () => (await state()).social.loginWaiting === false, 10);
      // Another login while one waits would be refused: this one is a new one.
      popupCame = context.waitForEvent('page', { timeout: 15000 });
      await call('login');
      popup = await popupCame;
      await popup.waitForSelector('#login');
      // The page's own window (not the popup) hands in a made-up answer: ignored.
      await page.evaluate(() => window.postMessage({ zembrickLogin: 'code=made-up&state=made-up' }, location.origin));
      await page.waitForTimeout(500);
      const s = await state();
      assert.strictEqual(s.social.loginWaiting, true, 'still waiting for the popup');
      assert.strictEqual(s.social.loggedIn, false);
      await popup.close();
      await until('the login given up', async () => (await state()).social.loginWaiting === false, 10);
    });

    await t.test('the login opens the consent page in a popup and comes back with the token', async () => {
      const before = await state();
      assert.strictEqual(before.social.loggedIn, false);
      assert.strictEqual(before.social.bonus, 'No');
      const popupCame = context.waitForEvent('page', { timeout: 15000 });
      await call('login');
      const popup = await popupCame;
      watch(popup, 'popup');
      await popup.waitForSelector('#login');
      const asked = new URL(popup.url());
      assert.strictEqual(asked.pathname, '/social/dialog/oauth');
      assert.strictEqual(asked.searchParams.get('redirect_uri'), origin + '/social-done.html');
      assert.strictEqual(asked.searchParams.get('code_challenge_method'), 'S256');
      assert.match(asked.searchParams.get('code_challenge'), /^[A-Za-z0-9_-]{43}$/);
      assert.ok(asked.searchParams.get('state').length >= 16);
      // The read permissions and, on the same page, the publish one.
      assert.deepStrictEqual(asked.searchParams.get('scope').split(','),
        ['user_friends', 'public_profile', 'email', 'publish_actions']);
      if (shots) await popup.screenshot({ path: path.join(shots, 'social-login-popup.png') });
      await popup.fill('#login', 'ana');
      await popup.fill('#password', 'password-ana');
      await popup.click('#allow');
      const s = await until('the page logged in', async () => {
        const v = await state();
        return v.social.loggedIn && v.social.name === 'Ana' && v;
      }, 20);
      assert.strictEqual(s.social.id, ana);
      assert.strictEqual(s.social.bonus, 'Yes');
      assert.strictEqual(s.social.coins, before.social.coins + 10000, 'the first login pays 10000 coins');
      await until('the popup closed by the page', async () => popup.isClosed(), 5);
      if (shots) await page.screenshot({ path: path.join(shots, 'social-logged-in.png') });
    });

    await t.test('the best score is posted to the service and read back from it', async () => {
      const best = (await state()).best;
      assert.ok(best > 0, 'a best score to post: ' + best);
      await call('post');
      await until('the post answered', async () => (await state()).social.postDone, 20);
      const mine = await social.graph('GET', '/' + ana + '/scores', boToken);
      assert.strictEqual(mine.data.length, 1, JSON.stringify(mine));
      assert.strictEqual(mine.data[0].score, Math.round(best));
      assert.strictEqual(mine.data[0].user.id, ana);
    });

    await t.test('the friends board holds the friend and the player, best first', async () => {
      await call('board');
      const s = await until('the friends board', async () => { const v = await state(); return v.social.board && v; }, 20);
      // A name of several words shows its first one.
      assert.deepStrictEqual(s.social.board, [{ index: '1', name: 'Bo', score: '9000' },
        { index: '2', name: 'Ana', score: String(Math.round(s.best)) }]);
    });

    await t.test('the share button shares the store link and unlocks the share hero', async () => {
      assert.strictEqual((await state()).social.shareHero, false);
      await tap(395, 294);
      await page.waitForTimeout(1500);
      if (shots) await page.screenshot({ path: path.join(shots, 'social-share-dialog.png') });
      await tap(240, 550);
      await until('the share hero', async () => (await state()).social.shareHero, 15);
      const feed = await social.graph('GET', '/me/feed', anaToken);
      assert.strictEqual(feed.data.length, 1, JSON.stringify(feed));
      assert.match(feed.data[0].link, /ChangeLink\.php\?index=0/);
    });

    await t.test('the invite button invites the friend and pays for one', async () => {
      const coins = (await state()).social.coins;
      await page.waitForTimeout(1000);
      await tap(395, 354);
      await page.waitForTimeout(1500);
      if (shots) await page.screenshot({ path: path.join(shots, 'social-invite-dialog.png') });
      await tap(240, 550);
      const s = await until('the invitation paid', async () => { const v = await state(); return v.social.coins > coins && v; }, 15);
      assert.strictEqual(s.social.coins, coins + 300, 'one friend invited, 300 coins');
      const got = await social.graph('GET', '/me/apprequests', boToken);
      assert.strictEqual(got.data.length, 1, JSON.stringify(got));
    });

    await t.test('the token is kept scrambled and logs the player in after a reload', async () => {
      assert.ok(pageToken.length > 20, 'the page got a token');
      const stored = await page.evaluate(() => Object.entries(localStorage));
      assert.ok(stored.some(([k]) => k === 'zembrick/secret-social-token-zembrick'), stored.map(([k]) => k).join(' '));
      for (const [k, v] of stored) assert.ok(!v.includes(pageToken) && !k.includes(pageToken), 'the token in the clear: ' + k);
      assert.ok(!consoleText.some((l) => l.includes(pageToken)), 'the token was logged');
      await page.reload();
      const s = await home();
      await until('logged in again', async () => (await state()).social.loggedIn, 10);
      assert.strictEqual(s.social.bonus, 'Yes');
      assert.ok(!server.log().includes(pageToken), 'the server logged the token');
    });

    await t.test('no errors on the page or in the popup', () => {
      assert.deepStrictEqual(problems, []);
    });
  } finally {
    await browser.close();
    server.process.kill('SIGTERM');
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
});
