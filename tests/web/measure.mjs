// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the browser build (a measurement, not a test: it checks nothing and no test runs
// it): the download a first visit costs compressed, the time from the navigation to the first
// drawn frame in headless Chromium (each run in a fresh browser profile), and the time one
// drawing of a battle screen takes in the page.
//
//   node measure.mjs PAGE_DIR SERVER [RUNS]
//
// SERVER is the ninefleets-server program; it serves the page with --web, compressing as it
// does for players.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { spawn } from 'node:child_process';
import puppeteer from 'puppeteer-core';

const pageDir = path.resolve(process.argv[2]);
const program = path.resolve(process.argv[3]);
const runs = Number(process.argv[4] || 3);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'nf-measure-'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

fs.writeFileSync(path.join(work, 'secret.txt'), 'measure\n', { mode: 0o600 });
const server = spawn(program, ['--listen', '127.0.0.1:0', '--data', path.join(work, 'server'),
  '--secret-file', path.join(work, 'secret.txt'), '--gamename', 'ninefleets', '--scorename',
  'ninefleets', '--web', pageDir, '--quiet'], { stdio: ['ignore', 'pipe', 'pipe'] });
let said = '';
const origin = await new Promise((done, fail) => {
  const hear = (c) => {
    said += c;
    const m = /listening on 127\.0\.0\.1:(\d+)/.exec(said);
    if (m && m[1] !== '0') done('http://127.0.0.1:' + m[1]);
  };
  server.stdout.on('data', hear);
  server.stderr.on('data', hear);
  setTimeout(() => fail(new Error('no server: ' + said)), 20000);
});

try {
  // What a first visit downloads, as the server sends it to a browser that takes gzip.
  let raw = 0, sent = 0;
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data', 'settings.json']) {
    const r = await fetch(origin + '/' + f, { headers: { 'Accept-Encoding': 'gzip' } });
    const body = Buffer.from(await r.arrayBuffer());
    const size = fs.statSync(path.join(pageDir, f)).size;
    // fetch undoes the compression; the compressed size is the one the header names.
    const length = Number(r.headers.get('content-length') || 0) ||
      (r.headers.get('content-encoding') === 'gzip' ? zlib.gzipSync(body).length : body.length);
    raw += size;
    sent += length;
    console.log(`${f}: ${size} bytes, ${length} sent (${r.headers.get('content-encoding') || 'plain'})`);
  }
  console.log(`download: ${raw} bytes, ${sent} bytes sent compressed`);

  const firsts = [], frames = [];
  for (let run = 0; run < runs; run++) {
    const browser = await puppeteer.launch({
      executablePath: process.env.NF_CHROMIUM || '/usr/bin/chromium', headless: true,
      userDataDir: path.join(work, 'profile-' + run),
      args: ['--no-sandbox', '--disable-dev-shm-usage'],
    });
    const page = await browser.newPage();
    await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true,
                             hasTouch: true });
    await page.goto(origin + '/');
    await page.waitForFunction(() => window.Module && Module.nfFirstFrame, { timeout: 60000 });
    firsts.push(await page.evaluate(() => Module.nfFirstFrame));
    // A battle: the robot match started from the main menu, then its screen drawn 60 times.
    const tap = async (suffix) => {
      for (let i = 0; i < 100; i++) {
        const hit = await page.evaluate((s) => {
          const c = document.getElementById('canvas');
          const k = c.width / c.clientWidth;
          const n = JSON.parse(UTF8ToString(Module._nf_page_dump())).find(
            (x) => x.active && x.path.endsWith(s) && x.rect.width > 0);
          return n && [(n.rect.x + n.rect.width / 2) / k,
                       (c.height - n.rect.y - n.rect.height / 2) / k];
        }, suffix);
        if (hit) {
          await page.touchscreen.tap(hit[0], hit[1]);
          await sleep(400);
          return;
        }
        await sleep(100);
      }
      throw new Error('no ' + suffix);
    };
    await tap('MenuMain/button_single');
    await sleep(300);
    const calibrate = await page.evaluate(() => UTF8ToString(Module._nf_page_dump())
      .includes('MenuTouchCalibrate/but_ok"'));
    if (calibrate) await tap('MenuTouchCalibrate/but_ok');
    await tap('MenuGameSettings/content/button_start');
    await sleep(600);
    await tap('content/button_cancel');
    await sleep(6000);
    frames.push(await page.evaluate(() => Module._nf_page_draw(60)));
    await browser.close();
  }
  const fmt = (xs) => xs.map((x) => x.toFixed(1)).join(', ');
  console.log(`navigation to the first drawn frame: ${fmt(firsts)} ms`);
  console.log(`one drawing of the battle screen (810 x 1440): ${fmt(frames)} ms`);
} finally {
  server.kill('SIGTERM');
  fs.rmSync(work, { recursive: true, force: true });
}
