// What the cases of every topic share: the site folder and the reference
// renderer (from the environment: see cubenet.test.mjs), the server of the
// site, and the checks and steps that several topics take.
import {existsSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {serve} from '../serve.mjs';
import {Reference} from './reference.mjs';
import {Failure} from './session.mjs';
import {ERROR_PROBE} from './engines.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../../..');
const env = process.env;
export const site = resolve(env.CUBENET_WEB_SITE || `${root}/build/web/site`);
export const renderer = resolve(env.CUBENET_E2E_RENDER || `${root}/build/test/tests/e2e/cubenet_e2e_render`);
export const artifacts = resolve(env.CUBENET_WEB_ARTIFACTS || `${root}/build/web/artifacts`);

for (const [what, path] of [['site folder', `${site}/index.html`], ['reference renderer', renderer]]) {
  if (!existsSync(path)) throw new Error(`no ${what} at ${path} (bash tools/test.sh builds it)`);
}

export const ref = new Reference(renderer);
// Every server of the suite puts the error probe first in its pages, for the
// engines whose driver reports no page errors; `options` are serve()'s
// others (a page's headers, files held back, a second first script after
// the probe).
export const serveSite = (folder, {firstScript = '', ...options} = {}) =>
  serve(folder, {...options, firstScript: ERROR_PROBE + firstScript});

// A server of its own over a copy of the site, for the cases that change
// the files, serve them otherwise or take the server down: `lay(folder)`
// puts the files in place.
export async function ownServer(lay, body, options = {}) {
  const folder = mkdtempSync(join(tmpdir(), 'cubenet-server-'));
  lay(folder);
  const own = await serveSite(folder, options);
  try {
    await body(own, folder);
  } finally {
    await own.close();
    rmSync(folder, {recursive: true, force: true});
  }
}
// The server of the site folder, from startServer() to stopServer().
export let server;

export async function startServer() {
  server = await serveSite(site);
}

export async function stopServer() {
  await server?.close();
}

// The end line and its button in place of the canvas.
export async function expectEnded(s, what) {
  if (!(await s.page.waitFor(() => !document.getElementById('ended').hidden))) {
    throw new Failure(`${what}: the end line did not appear`);
  }
  // The line and the buttons' labels are pictures, named by their alt.
  const shown = await s.page.evaluate(() => ({
    canvas: !document.getElementById('screen').hidden,
    line: document.querySelector('#ended p img').alt,
    button: document.querySelector('#again img').alt,
  }));
  if (shown.canvas) throw new Failure(`${what}: the canvas is still shown beside the end line`);
  if (!shown.line || !shown.button) throw new Failure(`${what}: the end line or its button is empty`);
}

// A restart of the reference's script for a new run of the program.
export function afresh(s) {
  s.order = [];
  s.steps = [];
}
