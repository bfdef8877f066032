'use strict';
// What the splash screen asks at a signed-in start: this device's rights and the
// module catalogue. Every rights request is recorded per device id (with the
// authorization it carried) so a test can check that it was asked, below
// /api/test/boot/. The device id "unknown" is refused the way the server refuses it.

module.exports = function boot(ctx) {
  const { app } = ctx;
  const asks = [];
  ctx.state.boot = { asks };

  app.get('/api/permission/:deviceId', (req, res) => {
    const { deviceId } = req.params;
    asks.push({ at: Date.now(), deviceId, authorization: req.get('authorization') || '' });
    if (asks.length > 2000) asks.splice(0, asks.length - 2000);
    if (deviceId === 'unknown') {
      res.json({ success: false, message: 'Device not found' });
      return;
    }
    ctx.sendFixture(res, 'boot/permission.json');
  });

  app.get('/api/setting/modules-with-submodules/1', (_req, res) => {
    ctx.sendFixture(res, 'boot/modules_catalog.json');
  });

  app.get('/api/test/boot/permission-asks', (req, res) => {
    const deviceId = req.query.deviceId;
    res.json({ status: true, asks: asks.filter((a) => a.deviceId === deviceId) });
  });
};
