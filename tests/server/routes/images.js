'use strict';
// Pictures for the image loading of the avatar and the picture cache: a small PNG, a
// body that is not a picture, and 404 for every other name. Downloads are counted per
// path so tests can see what the cache saved, with the last authorization header sent.
// For the picture viewer: a profile photo, a PNG asked for with a query string, a picture
// address without an extension, and a PNG that answers after a second.

const path = require('path');

module.exports = function (ctx) {
  ctx.state.imageHits = {};
  const count = (req) => {
    ctx.state.imageHits[req.path] = (ctx.state.imageHits[req.path] || 0) + 1;
    ctx.state.imageAuth[req.path] = req.get('authorization') || '';
  };
  ctx.state.imageAuth = {};
  const avatar = path.join(ctx.fixturesDir, 'images', 'avatar.png');

  ctx.app.get('/images/test/avatar.png', (req, res) => {
    count(req);
    res.type('image/png').sendFile(path.join(ctx.fixturesDir, 'images', 'avatar.png'));
  });
  ctx.app.get('/images/test/not-a-picture.png', (req, res) => {
    count(req);
    res.type('image/png').send('this is not a picture');
  });
  ctx.app.get(['/images/test/profile.png', '/images/test/logo.png', '/images/test/picture'],
    (req, res) => {
      count(req);
      res.type('image/png').sendFile(avatar);
    });
  ctx.app.get('/images/test/slow.png', (req, res) => {
    count(req);
    setTimeout(() => res.type('image/png').sendFile(avatar), 1000);
  });
  ctx.app.get('/images/test/*', (req, res) => {
    count(req);
    res.status(404).type('text/plain').send('Not found');
  });

  // How often a picture path was downloaded: GET /api/test/image-hits?path=/images/test/x.png
  ctx.app.get('/api/test/image-hits', (req, res) => {
    res.json({
      status: true,
      hits: ctx.state.imageHits[req.query.path] || 0,
      authorization: ctx.state.imageAuth[req.query.path] || '',
    });
  });
};
