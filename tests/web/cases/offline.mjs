// Offline: a reload with the network off after a first visit, the same
// under Trusted Types, two copies at two paths of one server, and a new
// build of the folder reaching the page.
import {cpSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {expectInlineScriptRefused, violations} from '../support/csp.mjs';
import {sleep} from '../support/engines.mjs';
import {Failure} from '../support/session.mjs';
import {afresh, expectEnded, ownServer, ref, site} from '../support/suite.mjs';

// Waits until the page's service worker is ready.
async function workerReady(s, what) {
  const ready = await s.page.evaluate(() => Promise.race([
    navigator.serviceWorker.ready.then(() => true),
    new Promise((done) => setTimeout(() => done(false), 20000)),
  ]));
  if (!ready) {
    const state = await s.page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r &&
        [r.scope, ...[r.installing, r.waiting, r.active].map((w) => w && w.state)]));
    throw new Failure(`${what}: no service worker became ready (registration: ${JSON.stringify(state)})`);
  }
}

// The network gone: the server stopped, as when a school's network fails,
// and the engine's offline switch where it has one.
async function goOffline(s, own) {
  await own.close();
  await s.page.offline();
}

export function offlineCases(engine, it) {
  it('a reload with the network off after a first visit, from a folder below the root', {own: true},
     async (play) => {
    // A server of its own, taken down after the first visit, with the site
    // in a folder below its root, as on a school's server.
    const lay = (root) => cpSync(site, join(root, 'maths', 'cubenet'), {recursive: true});
    await ownServer(lay, (own) => play('offline', {url: own.url + 'maths/cubenet/'}, async (s) => {
      await s.start();
      await workerReady(s, 'the first visit');
      await goOffline(s, own);
      // The page from the service worker's cache, under its policy.
      await s.page.reload();
      afresh(s);
      const n = await s.start();
      await s.clickCuts(ref.answers[n][2]);
      await s.submit();
      await s.expectPause('the rings, offline');
      await s.identify();
      const seen = await violations(s.page);
      if (seen.length) throw new Failure(`the policy refused, offline: ${seen.join('; ')}`);
      await expectInlineScriptRefused(s);
    }));
  });

  it("under Trusted Types (require-trusted-types-for 'script'), the worker registers and the page " +
     'plays offline', {own: true}, async (play) => {
    // A school's server that enforces Trusted Types, as a header; the
    // page's policy lets through its own sw.js and cubenet-modes.js alone.
    const lay = (root) => cpSync(site, root, {recursive: true});
    const headers = {'Content-Security-Policy': "require-trusted-types-for 'script'"};
    await ownServer(lay, (own) => play('trusted_types', {url: own.url}, async (s) => {
      await s.start();
      // A plain address is refused.
      const plain = await s.page.evaluate(() => navigator.serviceWorker.register('sw.js')
          .then(() => 'taken', (e) => (/Trusted|Sink type/i.test(String(e)) ? null : String(e))));
      if (plain) throw new Failure(`Trusted Types are not enforced: the plain address was ${plain}`);
      // The refusal of that plain address, which the browser may report a
      // moment later (WebKit's is not collected): taken off the errors.
      const refusal = (e) => /Trusted ?Type|TrustedScriptURL|Sink type|injection sink/i.test(e);
      for (const end = Date.now() + 2000; Date.now() < end;) {
        const errors = await s.page.errors();
        const i = errors.findIndex(refusal);
        if (i >= 0) {
          errors.splice(i, 1);
          break;
        }
        await sleep(50);
      }
      await workerReady(s, 'the first visit under Trusted Types');
      const worker = await s.page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.active.scriptURL));
      if (worker !== own.url + 'sw.js') throw new Failure(`the worker registered is ${worker}`);
      await goOffline(s, own);
      await s.page.reload();
      afresh(s);
      const n = await s.start();
      await s.clickMarker(5);
      await s.expect(`No.${n} offline under Trusted Types: edge 5 cut`);
      // The program of every mode, which page.js asks for through its
      // policy, from the worker's cache.
      await s.click(ref.end);
      await expectEnded(s, 'End offline under Trusted Types');
      await s.clickElement('#fold');
      afresh(s);
      s.folding = true;
      await s.expect('the fold mode offline under Trusted Types');
      const seen = await violations(s.page);
      if (seen.length) throw new Failure(`the policy refused, offline: ${seen.join('; ')}`);
    }), {pageHeaders: headers});
  });

  it('two copies of other builds at two paths of one server both play offline', {own: true},
     async (play) => {
    // One school server with the folder at two paths, the second one a
    // build of its own (another cache version).
    const lay = (root) => {
      for (const path of ['class1', 'class2']) cpSync(site, join(root, path), {recursive: true});
      const worker = join(root, 'class2', 'sw.js');
      writeFileSync(worker, readFileSync(worker, 'utf8').replace(/const CACHE = '([^']*)'/, "const CACHE = '$1-other'"));
    };
    await ownServer(lay, (own) => play('two_copies', {url: own.url + 'class1/'}, async (s) => {
      // The page opens at class1. (Loaded again at once, WebKit would leave
      // its service worker installing for good.)
      for (const path of ['class1', 'class2']) {
        if (path !== 'class1') await s.page.goto(own.url + path + '/');
        afresh(s);
        await s.start();
        await workerReady(s, path);
      }
      await goOffline(s, own);
      for (const path of ['class1', 'class2']) {
        await s.page.goto(own.url + path + '/').catch((e) => {
          throw new Failure(`${path} offline, after a visit to both: ${e.message.split('\n')[0]}`);
        });
        afresh(s);
        await s.start();
        await s.clickMarker(11);
        await s.expect(`${path} offline: edge 11 cut`);
      }
    }));
  });

  it('a new build of the folder reaches the page, and plays offline', {own: true}, async (play) => {
    // A copy of the site that is then replaced in place, as a teacher
    // replaces the files on the school's server.
    const lay = (folder) => cpSync(site, folder, {recursive: true});
    const isNew = (s) => s.page.evaluate(() => !!document.querySelector('meta[name=build][content=new]'));
    await ownServer(lay, (own, folder) => play('update', {url: own.url}, async (s) => {
      await s.start();
      await workerReady(s, 'the first visit');
      const page = join(folder, 'index.html');
      writeFileSync(page, readFileSync(page, 'utf8').replace('<head>', '<head>\n<meta name="build" content="new">'));
      const worker = join(folder, 'sw.js');
      writeFileSync(worker, readFileSync(worker, 'utf8').replace(/const CACHE = '([^']*)'/, "const CACHE = '$1-new'"));
      // The browser looks for a new service worker a moment after a page of
      // its scope loads; once that worker has filled its cache and taken
      // over (the old cache gone), the next page is the new build. Under
      // load the install takes a while: the wait is for its end, not for
      // its start.
      for (let reloads = 1; !(await isNew(s)); reloads++) {
        if (reloads > 3) throw new Failure('the new build did not reach the page in 3 reloads');
        await s.page.reload();
        await s.page.evaluate(async () => {
          for (const end = Date.now() + 20000; Date.now() < end;) {
            const keys = await caches.keys();
            const r = await navigator.serviceWorker.getRegistration();
            if (keys.length && keys.every((k) => k.endsWith('-new')) && r && !r.installing &&
                !r.waiting && r.active && r.active.state === 'activated') {
              return;
            }
            await new Promise((done) => setTimeout(done, 100));
          }
        });
      }
      await goOffline(s, own);
      await s.page.reload();
      if (!(await isNew(s))) throw new Failure('offline, the page is the old build again');
      afresh(s);
      await s.start();
      await s.clickMarker(7);
      await s.expect('edge 7 cut, offline, in the new build');
    }));
  });
}
