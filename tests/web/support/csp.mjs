// The page's Content-Security-Policy at work: the violations that the page
// reports (its securitypolicyviolation events, watched from before any of
// its own scripts runs by the first script that the suite's test server puts
// in every page, engines.mjs's ERROR_PROBE, as WebDriver classic runs none
// of its own), and a probe that the policy is in force at all.
import {Failure} from './session.mjs';

// The violations of the page since it loaded.
export async function violations(page) {
  return (await page.evaluate(() => window.cubenetViolations)) || [];
}

// Throws unless the page refuses an inline script, as the policy must; the
// refusal is the page's one violation then (one of each of `policies`, the
// page's own and a server's header), and its console errors are taken off
// the session's errors.
export async function expectInlineScriptRefused(s, policies = 1) {
  const before = (await violations(s.page)).length;
  const ran = await s.page.evaluate(() => new Promise((done) => {
    const script = document.createElement('script');
    script.textContent = 'window.cubenetInlineRan = true;';
    document.head.append(script);
    script.remove();
    setTimeout(() => done(window.cubenetInlineRan === true), 100);
  }));
  const seen = (await violations(s.page)).slice(before);
  if (ran || seen.length !== policies || !seen.every((v) => v.startsWith('script-src'))) {
    throw new Failure(`the page's policy did not refuse an inline script (it ${ran ? 'ran' : 'did not run'}; ` +
                      `violations: ${JSON.stringify(seen)})`);
  }
  const errors = await s.page.errors();
  for (let n = 0; n < policies; n++) {
    const refusal = errors.findIndex((e) => /Content.Security.Policy/i.test(e));
    if (refusal >= 0) errors.splice(refusal, 1);
  }
}
