'use strict';
const path = require('path');
// Bills, settings and payment accounts the bill outputs are tested with, and the shop
// logo a receipt fetches. Fixtures of tests/fixtures/receipt/ sent byte for byte:
//   GET /api/test/receipt/fixture/:name   the fixture receipt/<name>.json
//   GET /api/test/receipt/logo.png        the logo picture (images/avatar.png)

module.exports = function receipt(ctx) {
  ctx.app.get('/api/test/receipt/fixture/:name', (req, res) => {
    if (!/^[a-z0-9_]+$/.test(req.params.name)) {
      res.status(400).json({ status: false, message: 'Bad fixture name' });
      return;
    }
    ctx.sendFixture(res, `receipt/${req.params.name}.json`);
  });
  ctx.app.get('/api/test/receipt/logo.png', (_req, res) => {
    res.type('image/png').sendFile(path.join(ctx.fixturesDir, 'images', 'avatar.png'));
  });
};
