'use strict';
// Raster tiles for the business location map: two pictures in a checker pattern by
// tile position. Every request is recorded with its User-Agent, so a test can see that
// the map names itself and keeps what it fetched.
//   GET /tiles/:z/:x/:y.png
//   GET /api/test/map-tiles   {status, requests: [{path, userAgent}]}
//   POST /api/test/map-tiles/reset

const path = require('path');

module.exports = function mapTiles(ctx) {
  let requests = [];
  ctx.app.get('/tiles/:z/:x/:y.png', (req, res) => {
    requests.push({ path: req.path, userAgent: req.get('user-agent') || '' });
    const odd = (Number(req.params.x) + Number(req.params.y)) % 2 === 1;
    res.set('Cache-Control', 'max-age=86400');
    res.type('image/png').sendFile(path.join(ctx.fixturesDir, 'map_tiles', odd ? 'tile_b.png' : 'tile_a.png'));
  });
  ctx.app.get('/api/test/map-tiles', (_req, res) => res.json({ status: true, requests }));
  ctx.app.post('/api/test/map-tiles/reset', (_req, res) => {
    requests = [];
    res.json({ status: true });
  });
};
