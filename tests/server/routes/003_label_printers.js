'use strict';
// Label settings are kept per business_id, as invoice settings are: a list, read, create,
// update or default keyed by a business's record id is refused here, before the label
// routes of business.js (which load after this file) record or answer it.

const recordIdOnly = require('../businessKeys');

module.exports = function labelPrinters(ctx) {
  ctx.app.use('/api/label_printers', (req, res, next) => {
    const keyed = req.method === 'GET' ? req.query || {} : req.body || {};
    if (recordIdOnly(ctx.fixturesDir, keyed.business_id)) {
      res.json({ status: false, message: 'Business not found' });
      return;
    }
    next();
  });
};
