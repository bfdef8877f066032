'use strict';
// Reading bodies that express leaves alone: shared by the route files.

// Reads a body that express left alone (multipart) as raw bytes.
function readRaw(req) {
  return new Promise((resolve) => {
    if (req.rawBody || req._body || req.readableEnded) { resolve(req.rawBody || Buffer.alloc(0)); return; }
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    // Kept, so a second reader of the same request gets the same bytes.
    req.on('end', () => { req.rawBody = Buffer.concat(chunks); resolve(req.rawBody); });
    req.on('error', () => resolve(Buffer.concat(chunks)));
  });
}

// A small multipart/form-data reader: enough to show the tests every part.
function parseMultipart(contentType, raw) {
  const match = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType || '');
  if (!match) return null;
  const boundary = `--${match[1] || match[2]}`;
  const text = raw.toString('latin1');
  const parts = [];
  for (const chunk of text.split(boundary).slice(1)) {
    if (chunk.startsWith('--')) break;
    const body = chunk.replace(/^\r\n/, '').replace(/\r\n$/, '');
    const split = body.indexOf('\r\n\r\n');
    if (split < 0) continue;
    const headers = {};
    for (const line of body.slice(0, split).split('\r\n')) {
      const colon = line.indexOf(':');
      if (colon > 0) headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
    }
    const disposition = Buffer.from(headers['content-disposition'] || '', 'latin1').toString('utf8');
    const name = /\bname="([^"]*)"/.exec(disposition);
    const filename = /\bfilename="([^"]*)"/.exec(disposition);
    const value = Buffer.from(body.slice(split + 4), 'latin1');
    parts.push({
      name: name ? name[1] : null,
      filename: filename ? filename[1] : null,
      contentType: headers['content-type'] || null,
      value: value.toString('utf8'),
      bytes: value,
      size: value.length,
    });
  }
  return { boundary: match[1] || match[2], parts };
}

module.exports = { readRaw, parseMultipart };
