'use strict';
// The settings tab's web pages: the policy site the app opens inside its web page.
//
//   GET /policy/<page>   the small HTML pages of tests/fixtures/policy/ (terms-and-condition,
//        refund-policy, contact-us, about-us, privacy-policy); 404 for any other

const path = require('path');

module.exports = function settings(ctx) {
  const pages = new Set(['terms-and-condition', 'refund-policy', 'contact-us', 'about-us', 'privacy-policy']);
  ctx.app.get('/policy/:page', (req, res) => {
    if (!pages.has(req.params.page)) {
      res.status(404).type('text/plain').send('no such page');
      return;
    }
    res.type('text/html').sendFile(path.join(ctx.fixturesDir, 'policy', `${req.params.page}.html`));
  });
};
