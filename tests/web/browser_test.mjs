// SPDX-License-Identifier: GPL-3.0-or-later
// The browser build played in headless Chromium as a person plays it on a phone: real touches
// on the page's canvas. It serves the built page, plays a Single match against a robot to its
// end, reloads the page in the middle of a second match and finds the resume question there;
// with the game server it also signs in through reloads, opens the cabinet in a new tab and
// plays an online match between two browsers.
//
//   node browser_test.mjs PAGE_DIR [SERVER]
//
// With SERVER (the ninefleets-server program) the page is served by it (--web PAGE_DIR), on a
// free loopback port with a database of its own, as players get it; without, by a small static
// server of the test's own. Environment: NF_CHROMIUM (the browser, default /usr/bin/chromium),
// NF_WEB_SHOTS (a folder for a screenshot of each step, for looking at). Prints "N passed,
// N failed" at the end.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { spawn } from 'node:child_process';
import puppeteer from 'puppeteer-core';

const pageDir = path.resolve(process.argv[2] || 'build-web');
const serverProgram = process.argv[3] ? path.resolve(process.argv[3]) : '';
const chromium = process.env.NF_CHROMIUM || '/usr/bin/chromium';
const shots = process.env.NF_WEB_SHOTS || '';

// A small static server of the page folder on a free loopback port.
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.txt': 'text/plain',
};
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const root = dir;
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The game server on a free loopback port, serving the page too; resolves to its origin once it
// says where it listens.
async function startGameServer(program, dir, work) {
  fs.writeFileSync(path.join(work, 'secret.txt'), 'browser-test-' + process.pid + '\n',
                   { mode: 0o600 });
  const child = spawn(program, ['--listen', '127.0.0.1:0', '--data', path.join(work, 'server'),
    '--secret-file', path.join(work, 'secret.txt'), '--gamename', 'ninefleets', '--scorename',
    'ninefleets', '--web', dir], { stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  const origin = await new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error('the game server did not start: ' + said)),
                             20000);
    const hear = (chunk) => {
      said += chunk;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(said);
      if (m && m[1] !== '0') {
        clearTimeout(timer);
        done('http://127.0.0.1:' + m[1]);
      }
    };
    child.stdout.on('data', hear);
    child.stderr.on('data', hear);
    child.on('exit', (code) => fail(new Error('the game server ended (' + code + '): ' + said)));
  });
  return { origin, close: () => child.kill('SIGTERM') };
}

class Page {
  constructor(page) {
    this.page = page;
    this.log = [];
    page.on('console', (m) => this.log.push(m.text()));
    page.on('pageerror', (e) => this.log.push('page error: ' + e.message));
  }
  async open(url) {
    await this.page.goto(url);
    await this.page.waitForFunction(() => window.Module && Module.nfFirstFrame, { timeout: 60000 });
  }
  async shot(name) {
    if (shots) await this.page.screenshot({ path: path.join(shots, name + '.png') });
  }
  // The active screen objects, their rectangles turned into the page's own coordinates.
  async nodes() {
    return this.page.evaluate(() => {
      const list = JSON.parse(UTF8ToString(Module._nf_page_dump()));
      const c = document.getElementById('canvas');
      const k = c.width / c.clientWidth;
      return list.map((n) => ({
        path: n.path, text: n.text, active: n.active, interactable: n.interactable,
        x: (n.rect.x + n.rect.width / 2) / k, y: (c.height - n.rect.y - n.rect.height / 2) / k,
        w: n.rect.width / k, h: n.rect.height / k,
      }));
    });
  }
  async state() {
    return this.page.evaluate(() => JSON.parse(UTF8ToString(Module._nf_page_state())));
  }
  // The first active node whose path ends with `suffix` and that lies on the page.
  async find(suffix) {
    const all = await this.nodes();
    return all.find((n) => n.active && (n.path === suffix || n.path.endsWith('/' + suffix)) &&
      n.w > 0 && n.h > 0 && n.x >= 0 && n.y >= 0) || null;
  }
  async waitFor(suffix, seconds = 20, text = undefined) {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      const n = await this.find(suffix);
      if (n && (text === undefined || n.text === text)) return n;
      if (Date.now() > until)
        throw new Error(`no ${suffix}${text === undefined ? '' : ' showing "' + text + '"'} ` +
          `after ${seconds} s` + (n ? ` (it shows "${n.text}")` : ''));
      await sleep(100);
    }
  }
  async tapAt(x, y) {
    await this.page.touchscreen.tap(x, y);
  }
  async tap(suffix, seconds = 20) {
    const n = await this.waitFor(suffix, seconds);
    await this.tapAt(n.x, n.y);
    await sleep(250);
  }
}

async function newPage(browser) {
  const page = await browser.newPage();
  // A phone: portrait, twice the pixels of its page size, touch.
  await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true,
                           hasTouch: true });
  return new Page(page);
}

// From the main menu: a match of two seats against one robot, started.
async function startSingleMatch(p) {
  await p.tap('MenuMain/button_single');
  if (await p.find('MenuTouchCalibrate/but_ok')) await p.tap('MenuTouchCalibrate/but_ok');
  await p.tap('MenuGameSettings/content/button_start');
  // The first match ever asks whether the seas should zoom to the screen.
  await sleep(300);
  if (await p.find('content/button_cancel')) await p.tap('content/button_cancel');
  await p.waitFor('GUIPointTimer/text_turn', 30, 'Your turn');
}

const kAsk = 'AskPanel/imageBG/list/viewport/content/';

// The cells of the robot's decks not hit yet (seat 1; the human has seat 0).
function openDecks(state) {
  const field = (state && state.dataField && state.dataField[1]) || { shipslist: [] };
  const cells = [];
  for (const ship of field.shipslist)
    for (const deck of ship.decks) if (deck.result < 0) cells.push(deck.index);
  return cells;
}

async function finished(p) {
  const s = await p.state();
  return !s || (s.gameTurn && s.gameTurn.gameFinishStatus &&
                s.gameTurn.gameFinishStatus.finishgame !== 0);
}

// Fires at the robot's next deck not hit, by a tap on its cell of the robot's sea, once the
// turn is the human's. False when none is left.
async function fireAtDeck(p) {
  const cells = openDecks(await p.state());
  if (cells.length === 0) return false;
  await p.waitFor('GUIPointTimer/text_turn', 60, 'Your turn');
  const all = await p.nodes();
  const cell = all.find((n) => n.active && n.path.includes('GUIField_1/') &&
                        n.path.endsWith('/GuiCell_' + cells[0]));
  if (!cell) throw new Error('no cell ' + cells[0] + ' in the robot\'s sea');
  await p.tapAt(cell.x, cell.y);
  // The hit must show in the state before the next shot is aimed.
  const until = Date.now() + 10000;
  while (openDecks(await p.state()).includes(cells[0]) && !(await finished(p))) {
    if (Date.now() > until) throw new Error('the tap on cell ' + cells[0] + ' fired nothing');
    await sleep(100);
  }
  return true;
}

// The seat of this page's own player in an online match: the one whose fleet the page knows
// whole (the server leaves out the other seats' ships still afloat).
function ownSeat(state) {
  const fields = (state && state.dataField) || [];
  let best = -1, most = -1;
  fields.forEach((f, seat) => {
    const decks = (f.shipslist || []).reduce((n, ship) => n + (ship.decks || []).length, 0);
    if (decks > most) { most = decks; best = seat; }
  });
  return most >= 20 ? best : -1;
}

// From the main menu to the online screen, signed in as a guest, its lobby shown.
async function openLobby(p) {
  await p.tap('MenuMain/button_online');
  await sleep(500);
  if (await p.find('MenuTouchCalibrate/but_ok')) await p.tap('MenuTouchCalibrate/but_ok');
  await p.waitFor('button_makegame/Text', 60, 'Make a game');
}

const results = [];
async function check(name, body) {
  const started = Date.now();
  try {
    await body();
    results.push({ name, ok: true });
    console.log(`[ ok ] ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push({ name, ok: false });
    console.log(`[fail] ${name}: ${e.stack || e}`);
  }
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nf-browser-'));
// The runner's scripts of the desktop tests, beside the page as a player's would be.
const scriptDir = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..', 'scripts');
fs.mkdirSync(path.join(pageDir, 'scripts'), { recursive: true });
for (const f of fs.readdirSync(scriptDir))
  if (f.endsWith('.txt')) fs.copyFileSync(path.join(scriptDir, f), path.join(pageDir, 'scripts', f));
let server, origin;
if (serverProgram) {
  server = await startGameServer(serverProgram, pageDir, profile);
  origin = server.origin;
} else {
  const s = await serve(pageDir);
  server = { close: () => s.close() };
  origin = `http://127.0.0.1:${s.address().port}`;
}
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, userDataDir: path.join(profile, 'browser'),
  args: ['--no-sandbox', '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required'],
});
let single = null;
try {
  await check('the page starts and draws the main menu filling the canvas', async () => {
    single = await newPage(browser);
    await single.open(origin + '/');
    const size = await single.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height, c.clientWidth, c.clientHeight];
    });
    if (size[0] !== 810 || size[1] !== 1440 || size[2] !== 405 || size[3] !== 720)
      throw new Error('the canvas is ' + size.join(' x '));
    await single.waitFor('MenuMain/button_single');
    await single.shot('menu');
    // The game's sound plays through the page's Web Audio (a headless browser lets it start
    // without the touch a phone's browser waits for).
    await single.tapAt(5, 5);
    await sleep(300);
    const audio = await single.page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
                                                   Module.SDL2.audioContext.state);
    if (audio !== 'running') throw new Error('no sound: ' + audio);
  });

  await check('the text language of a fresh game is the browser\'s, and a mouse click works', async () => {
    const fresh = await browser.createBrowserContext();
    try {
      const p = await newPage(fresh);
      await p.page.evaluateOnNewDocument(() => {
        Object.defineProperty(navigator, 'language', { get: () => 'ru-RU' });
        Object.defineProperty(navigator, 'languages', { get: () => ['ru-RU', 'ru'] });
      });
      await p.open(origin + '/');
      await p.waitFor('MenuMain/button_single/Text', 20, 'Бой с роботом');
      // The mouse works as well as a finger: a click opens the robot match's setup (a mouse
      // has no touch to calibrate).
      const button = await p.find('MenuMain/button_single');
      await p.page.mouse.click(button.x, button.y);
      await p.waitFor('MenuGameSettings/content/button_start', 20);
    } finally {
      await fresh.close();
    }
  });

  await check('a Single match is played to its end by taps', async () => {
    await startSingleMatch(single);
    await single.shot('match');
    let shots = 0;
    while (!(await finished(single))) {
      if (!(await fireAtDeck(single))) break;
      if (++shots > 100) throw new Error('the match did not end after 100 hits');
    }
    await single.shot('last-shot');
    // The score board of the ended match opens after the last shot's show, and leads back to
    // the main menu.
    await single.waitFor('MenuScore/endbuttons/button_tomenu', 30);
    await sleep(1500);
    await single.shot('board');
    await single.tap('MenuScore/endbuttons/button_tomenu');
    await single.waitFor('MenuMain/button_single');
  });

  await check('a match left by a reload is offered again after it', async () => {
    await startSingleMatch(single);
    await fireAtDeck(single);
    // The save reaches the browser's storage in the background: wait until it is copied.
    const before = await single.page.evaluate(() => Module.nfSyncs || 0);
    await single.page.waitForFunction((n) => (Module.nfSyncs || 0) > n, { timeout: 20000 },
                                      before - 1);
    await sleep(1500);
    await single.page.reload();
    await single.page.waitForFunction(() => window.Module && Module.nfFirstFrame,
                                      { timeout: 60000 });
    await single.tap('MenuMain/button_single');
    const answer = await single.waitFor(kAsk + 'button_answer_0');
    await single.shot('resume-question');
    // Continuing brings the match back with the hit it had.
    await single.tapAt(answer.x, answer.y);
    await single.waitFor('GUIPointTimer/text_turn', 30);
    const hits = 20 - openDecks(await single.state()).length;
    if (hits < 1) throw new Error('the continued match lost its hit');
  });

  await check('the scripted runner runs a desktop test script in the page', async () => {
    // A fresh game, as the script expects: a browser context of its own has empty storage.
    const fresh = await browser.createBrowserContext();
    const p = await newPage(fresh);
    await p.page.goto(origin + '/?script=scripts/single_match.txt&seed=3');
    await p.page.waitForFunction(() => window.Module && Module.nfScriptExit !== undefined,
                                 { timeout: 120000 });
    const code = await p.page.evaluate(() => Module.nfScriptExit);
    if (code !== 0) throw new Error('the script failed: ' + p.log.slice(-5).join(' | '));
    // A failing line fails the run in the page as on the desktop.
    const bad = await newPage(fresh);
    await bad.page.goto(origin + '/?script=scripts/no_such_script.txt');
    await bad.page.waitForFunction(() => window.Module && Module.nfScriptExit !== undefined,
                                   { timeout: 60000 });
    if ((await bad.page.evaluate(() => Module.nfScriptExit)) === 0)
      throw new Error('a script that could not be fetched passed');
    await fresh.close();
  });

  if (serverProgram) {
    await check('a reload keeps the guest and the account\'s sign-in, and the cabinet opens in a ' +
                'new tab', async () => {
      // A browser context of its own: its storage starts empty and lives through reloads.
      const fresh = await browser.createBrowserContext();
      try {
        const p = await newPage(fresh);
        const kName = 'MenuOnline/column/localPlayerGUI/PlayerGUITable/nameplayer';
        const kAccount = 'MenuOnline/column/button_accountin/Text';
        const reload = async () => {
          await p.page.reload();
          await p.page.waitForFunction(() => window.Module && Module.nfFirstFrame,
                                       { timeout: 60000 });
          await openLobby(p);
        };
        await p.open(origin + '/');
        await openLobby(p);
        await p.waitFor(kAccount, 20, 'Sign in');
        const guest = (await p.waitFor(kName)).text;
        if (!guest) throw new Error('the guest has no name');
        // The page signs in as the same guest again, with the token the browser kept.
        await reload();
        await sleep(1500);
        const again = (await p.waitFor(kName)).text;
        if (again !== guest) throw new Error(`after a reload the page is ${again}, not ${guest}`);

        // An account registered on the page, confirmed by the mailed link, signed in.
        const mail = 'tab' + process.pid + '@example.org', password = 'harbour-lights-7';
        await p.tap('MenuOnline/column/button_accountin');
        await p.tap('MenuOnlineLogin/column/input_Login');
        await p.page.keyboard.type(mail);
        await p.tap('MenuOnlineLogin/column/input_Password');
        await p.page.keyboard.type(password);
        await p.tap('MenuOnlineLogin/column/panelaccount/button_reg');
        await p.waitFor('MenuOnlineLogin/column/Logininfo', 20, 'Confirm registration by email');
        const outbox = path.join(profile, 'server', 'outbox');
        const token = fs.readdirSync(outbox).sort()
          .map((f) => /confirm\.php\?token=([0-9a-f]+)/.exec(
            fs.readFileSync(path.join(outbox, f), 'utf8')))
          .filter(Boolean).map((m) => m[1]).pop();
        if (!token) throw new Error('no confirmation mail in ' + outbox);
        const confirmed = await fetch(origin + '/multiv4/multilogin/confirm.php', {
          method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
          body: 'token=' + token + '&action=confirm',
        });
        if (confirmed.status !== 200) throw new Error('the link was not confirmed: ' +
                                                      confirmed.status);
        await p.tap('MenuOnlineLogin/column/panelaccount/button_login');
        await p.waitFor(kAccount, 30, 'Account');

        // After a reload the account signs in by itself with the password the browser kept.
        await reload();
        await p.waitFor(kAccount, 30, 'Account');

        // The cabinet opens in a tab of its own, as the account, which took the guest's name.
        await p.tap('MenuOnline/column/button_accountin');
        const opened = fresh.waitForTarget((t) => t.url().includes('/cabinet.php?token='),
                                           { timeout: 20000 });
        await p.tap('MenuOnlineLogin/column/panellogout/button_cabinet');
        const tab = await (await opened).page();
        await tab.waitForSelector('input[name=playername]', { timeout: 20000 });
        const name = await tab.$eval('input[name=playername]', (e) => e.value);
        if (name !== guest) throw new Error(`the cabinet names ${name}, not ${guest}`);
        if (shots) await tab.screenshot({ path: path.join(shots, 'cabinet-tab.png') });
      } finally {
        await fresh.close();
      }
    });

    await check('a phone types into the game\'s fields through the page\'s own text element, ' +
                'and a physical keyboard still types once', async () => {
      const fresh = await browser.createBrowserContext();
      try {
        const p = await newPage(fresh);
        const kLogin = 'MenuOnlineLogin/column/input_Login';
        const kPassword = 'MenuOnlineLogin/column/input_Password';
        // What a field shows: its label's text (the placeholder is another node).
        const shown = async (field) => {
          const all = await p.nodes();
          const label = all.find((n) => n.active && n.path.endsWith('/' + field + '/Text'));
          return label ? label.text : null;
        };
        const showing = async (field, text) => {
          for (const until = Date.now() + 5000; (await shown(field)) !== text; await sleep(100))
            if (Date.now() > until)
              throw new Error(`${field} shows "${await shown(field)}", not "${text}"`);
        };
        const element = () => p.page.evaluate(() => {
          const e = document.activeElement;
          return e && e.id === 'keyboard' ? {
            type: e.type, value: e.value, capitalize: e.getAttribute('autocapitalize'),
            complete: e.getAttribute('autocomplete'), spell: e.spellcheck,
          } : null;
        });
        const focused = async (want) => {
          for (const until = Date.now() + 5000; ; await sleep(100)) {
            const e = await element();
            if (want ? e && e.type === want : !e) return e;
            if (Date.now() > until)
              throw new Error(want ? 'the page\'s element is not focused as ' + want
                                   : 'the page\'s element kept the focus');
          }
        };
        await p.open(origin + '/');
        await openLobby(p);
        await p.tap('MenuOnline/column/button_accountin');
        await p.tap(kLogin);
        const e = await focused('text');
        if (e.capitalize !== 'off' || e.complete !== 'off' || e.spell)
          throw new Error('the element suggests or corrects: ' + JSON.stringify(e));
        // A phone's keyboard inserts text, deletes it, and replaces a word it corrects, without
        // reporting keys.
        await p.page.keyboard.sendCharacter('seq');
        await showing(kLogin, 'seq');
        await p.page.evaluate(() => document.execCommand('delete'));
        await showing(kLogin, 'se');
        await p.page.evaluate(() => {
          const k = document.getElementById('keyboard');
          k.value = 'sun';
          k.dispatchEvent(new InputEvent('input', { inputType: 'insertReplacementText' }));
        });
        await showing(kLogin, 'sun');
        // A physical keyboard's keys, with the element focused, are typed once.
        await p.page.keyboard.type('@x');
        await p.page.keyboard.press('Backspace');
        await showing(kLogin, 'sun@');
        // The password field takes a password element, holding that field's own text.
        await p.tap(kPassword);
        const pw = await focused('password');
        if (pw.value !== '') throw new Error('the password element holds ' + pw.value);
        await p.page.keyboard.sendCharacter('abc');
        await showing(kPassword, '***');
        await showing(kLogin, 'sun@');
        // Back in the mail field, the element holds its text for the phone to edit.
        await p.tap(kLogin);
        if ((await focused('text')).value !== 'sun@') throw new Error('the mail is not held');
        // A tap away from the fields blurs the element: the phone's keyboard goes.
        const info = await p.waitFor('MenuOnlineLogin/column/Logininfo');
        await p.tapAt(info.x, info.y);
        await focused(null);
      } finally {
        await fresh.close();
      }
    });

    await check('two pages play an online match to its end through the same server', async () => {
      // Two players, each in a browser of their own (their own storage, their own guest).
      const other = await puppeteer.launch({
        executablePath: chromium, headless: true, userDataDir: path.join(profile, 'browser-2'),
        args: ['--no-sandbox', '--disable-dev-shm-usage'],
      });
      try {
        const maker = await newPage(browser);
        const joiner = await newPage(other);
        await Promise.all([maker.open(origin + '/'), joiner.open(origin + '/')]);
        await openLobby(maker);
        await maker.tap('button_makegame');
        await maker.tap('MenuGameSettings/content/button_start');
        await maker.waitFor('AskPanel/imageBG/title', 20, 'Waiting for players...');
        await openLobby(joiner);
        // The maker's game shows as a row of the joiner's lobby: a tap on it joins.
        let row = null;
        for (const until = Date.now() + 60000; !row && Date.now() < until; await sleep(500))
          row = (await joiner.nodes()).find((n) => n.active && /\/game_[^/]+$/.test(n.path) &&
                                                   n.w > 0 && n.y > 0 && n.y < 720);
        if (!row) throw new Error('the lobby never listed the game');
        await sleep(1000);
        row = await joiner.find(row.path);
        await joiner.tapAt(row.x, row.y);
        await joiner.shot('online-joined');
        // Whoever has the turn fires at the other's decks (read from the other page, which knows
        // its own fleet), so every shot hits and keeps the turn until a fleet is sunk.
        const pages = [maker, joiner];
        const seats = [-1, -1];
        for (const until = Date.now() + 90000; seats.includes(-1); await sleep(300)) {
          if (Date.now() > until) throw new Error('the online match did not start');
          for (let i = 0; i < 2; i++) seats[i] = ownSeat(await pages[i].state());
        }
        await maker.shot('online-match');
        let shots = 0;
        for (;;) {
          const states = [await maker.state(), await joiner.state()];
          const over = states.some((st) => st && st.gameTurn.gameFinishStatus.finishgame !== 0);
          if (over) break;
          if (++shots > 200) throw new Error('no end after 200 shots');
          // The page whose turn it is.
          let shooter = -1;
          for (let i = 0; i < 2; i++) {
            const t = await pages[i].find('GUIPointTimer/text_turn');
            if (t && t.text === 'Your turn') shooter = i;
          }
          if (shooter < 0) {
            await sleep(300);
            continue;
          }
          const target = 1 - shooter;
          const field = states[target].dataField[seats[target]];
          const decks = [];
          for (const ship of field.shipslist) for (const d of ship.decks) if (d.result < 0) decks.push(d.index);
          if (decks.length === 0) {
            await sleep(300);
            continue;
          }
          const cell = await pages[shooter].find(
            `GUIField_${seats[target]}/PlaceLayerField/GuiCell_${decks[0]}`);
          if (!cell) throw new Error('no cell ' + decks[0] + ' on the shooting page');
          await pages[shooter].tapAt(cell.x, cell.y);
          // The hit reaches the target page through the server before the next aim.
          const hitUntil = Date.now() + 20000;
          for (;;) {
            const st = await pages[target].state();
            const f = st.dataField[seats[target]];
            const d = f.shipslist.flatMap((sh) => sh.decks).find((x) => x.index === decks[0]);
            if ((d && d.result >= 0) || st.gameTurn.gameFinishStatus.finishgame !== 0) break;
            if (Date.now() > hitUntil) throw new Error('the shot at ' + decks[0] + ' never arrived');
            await sleep(200);
          }
        }
        // Both pages end the match: each shows its score board.
        await Promise.all(pages.map((pg) => pg.waitFor('MenuScore/endbuttons/button_tomenu', 60)));
        await maker.shot('online-end');
      } finally {
        await other.close();
      }
    });
  }
} finally {
  await browser.close();
  server.close();
  if (!process.env.NF_WEB_KEEP) fs.rmSync(profile, { recursive: true, force: true });
}
const failed = results.filter((r) => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
