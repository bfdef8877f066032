// Test-only: answers a POST to /api/test/rows/echo with its own JSON body, byte for byte, so
// a test chooses the reply (number kinds as written) and reads it through the gateway.
module.exports = function rowsEcho(ctx) {
  ctx.app.post('/api/test/rows/echo', (req, res) => {
    res.status(200).type('application/json').send(req.rawBody || Buffer.alloc(0));
  });
};
