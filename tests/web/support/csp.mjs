// The page's Content-Security-Policy at work: the violations that the page
// reports (its securitypolicyviolation events, watched from before any of
// its own scripts runs), and a probe that the policy is in force at all.
import {Failure} from './session.mjs';

// Watches every page that the context loads from now on.
export function watchViolations(context) {
  return context.addInitScript(() => {
    window.cubenetViolations = [];
    document.addEventListener('securitypolicyviolation', (e) => {
      window.cubenetViolations.push(`${e.effectiveDirective} refused ${e.blockedURI || 'inline'} ` +
                                    `(${e.sourceFile || 'the page'}:${e.lineNumber})`);
    });
  });
}

// The violations of the page since it loaded.
export function violations(page) {
  return page.evaluate(() => window.cubenetViolations);
}

// Throws unless the page refuses an inline script, as the policy must; the
// refusal is the page's one violation then, and its console error is taken
// off the session's errors.
export async function expectInlineScriptRefused(s) {
  const before = (await violations(s.page)).length;
  const ran = await s.page.evaluate(() => new Promise((done) => {
    const script = document.createElement('script');
    script.textContent = 'window.cubenetInlineRan = true;';
    document.head.append(script);
    script.remove();
    setTimeout(() => done(window.cubenetInlineRan === true), 100);
  }));
  const seen = (await violations(s.page)).slice(before);
  if (ran || seen.length !== 1 || !seen[0].startsWith('script-src')) {
    throw new Failure(`the page's policy did not refuse an inline script (it ${ran ? 'ran' : 'did not run'}; ` +
                      `violations: ${JSON.stringify(seen)})`);
  }
  const refusal = s.errors.findIndex((e) => /Content Security Policy/.test(e));
  if (refusal >= 0) s.errors.splice(refusal, 1);
}
