'use strict';
// What the splash screen asks at a signed-in start: this device's rights and the
// module catalogue. Every request is recorded (rights per device id, the catalogue per
// authorization) so a test can check that it was asked, below /api/test/boot/. The
// device id "unknown" is refused the way the server refuses it.
//
// Test-only endpoints below /api/test/boot/:
//   GET  permission-asks?deviceId=D   {asks: [{at, deviceId, authorization}]}
//   GET  catalogue-asks?token=T       {asks: [{at, authorization}]} sent with "Bearer T"
//   POST script {token, route, status, body?}
//        answers every request of route ("permission" or "catalogue") sent with
//        "Bearer T" with the status and the JSON body ({} when none), until reset;
//        tests run side by side, so a script only touches its own token's requests
//   POST reset {token}                 forgets the token's scripts

const ROUTES = ['permission', 'catalogue'];

module.exports = function boot(ctx) {
  const { app } = ctx;
  const asks = [];
  const catalogueAsks = [];
  const scripts = new Map(); // authorization -> Map(route -> {status, body})
  ctx.state.boot = { asks, catalogueAsks, scripts };

  const remember = (list, entry) => {
    list.push({ at: Date.now(), ...entry });
    if (list.length > 2000) list.splice(0, list.length - 2000);
  };
  const scripted = (req, res, route) => {
    const mine = scripts.get(req.get('authorization') || '');
    const script = mine && mine.get(route);
    if (!script) return false;
    res.status(script.status).json(script.body);
    return true;
  };
  const needToken = (req, res) => {
    const token = req.body && req.body.token;
    if (typeof token !== 'string' || token === '') {
      res.status(400).json({ status: false, message: 'token required' });
      return null;
    }
    return token;
  };

  app.get('/api/permission/:deviceId', (req, res) => {
    const { deviceId } = req.params;
    remember(asks, { deviceId, authorization: req.get('authorization') || '' });
    if (scripted(req, res, 'permission')) return;
    if (deviceId === 'unknown') {
      res.json({ success: false, message: 'Device not found' });
      return;
    }
    ctx.sendFixture(res, 'boot/permission.json');
  });

  app.get('/api/setting/modules-with-submodules/1', (req, res) => {
    remember(catalogueAsks, { authorization: req.get('authorization') || '' });
    if (scripted(req, res, 'catalogue')) return;
    ctx.sendFixture(res, 'boot/modules_catalog.json');
  });

  app.get('/api/test/boot/permission-asks', (req, res) => {
    const deviceId = req.query.deviceId;
    res.json({ status: true, asks: asks.filter((a) => a.deviceId === deviceId) });
  });

  app.get('/api/test/boot/catalogue-asks', (req, res) => {
    const authorization = `Bearer ${req.query.token}`;
    res.json({ status: true, asks: catalogueAsks.filter((a) => a.authorization === authorization) });
  });

  app.post('/api/test/boot/script', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    const { route } = req.body;
    const status = Number(req.body.status);
    if (!ROUTES.includes(route) || !(status >= 200 && status <= 599)) {
      res.status(400).json({ status: false, message: 'route and status required' });
      return;
    }
    const authorization = `Bearer ${token}`;
    if (!scripts.has(authorization)) scripts.set(authorization, new Map());
    const body = req.body.body === undefined ? {} : req.body.body;
    scripts.get(authorization).set(route, { status, body });
    res.json({ status: true });
  });

  app.post('/api/test/boot/reset', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    scripts.delete(`Bearer ${token}`);
    res.json({ status: true });
  });
};
