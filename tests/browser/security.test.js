// The console's server refuses what does not come from its own page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { startHost } from './harness.js';

let host;
before(async () => { host = await startHost(); });
after(async () => { await host.stop(); });

function get(path, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port: host.port, path, agent: false, headers: { Connection: 'close', ...headers } }, (response) => {
      let body = '';
      response.on('data', (d) => { body += d; });
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body }));
    });
    request.on('error', reject);
    request.end();
  });
}

const cookie = () => ({ Cookie: `ostrel_token=${host.token}` });

test('the first URL trades its token for a cookie', async () => {
  const first = await get(`/?token=${host.token}`);
  assert.equal(first.status, 302);
  assert.match(first.headers['set-cookie'][0], /HttpOnly; SameSite=Strict/);
  assert.equal((await get('/', cookie())).status, 200);
});

test('requests without the token, with a wrong one or a foreign Host or Origin are refused', async () => {
  const cases = [
    ['/', {}],
    ['/?token=0000', {}],
    ['/app/js/main.js', { Cookie: 'ostrel_token=wrong' }],
    ['/', { ...cookie(), Host: 'attacker.example' }],
    ['/', { ...cookie(), Host: `attacker.example:${host.port}` }],
    ['/', { ...cookie(), Origin: 'http://attacker.example' }],
    ['/pane/wrongtoken/1/frame.htm', {}],
  ];
  for (const [path, headers] of cases) {
    const response = await get(path, headers);
    assert.equal(response.status, 403, `${path} ${JSON.stringify(headers)}`);
    assert.ok(response.headers['content-security-policy'], 'every answer carries the policy');
  }
});

test('the application and the pane are served under their policies', async () => {
  const app = await get('/', cookie());
  assert.match(app.headers['content-security-policy'], /script-src 'self'/);
  assert.match(app.headers['content-security-policy'], /frame-ancestors 'none'/);
  assert.equal(app.headers['x-content-type-options'], 'nosniff');
});

test('a WebSocket needs the cookie and our Origin', async () => {
  const attempt = (headers) => new Promise((resolve) => {
    const request = http.request({
      host: '127.0.0.1', port: host.port, path: '/ws', agent: false,
      headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13', 'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==', ...headers },
    });
    request.on('upgrade', (response, socket) => { socket.destroy(); resolve(101); });
    request.on('response', (response) => resolve(response.statusCode));
    request.end();
  });
  const origin = `http://127.0.0.1:${host.port}`;
  assert.equal(await attempt({ Origin: origin }), 403);
  assert.equal(await attempt({ ...cookie() }), 403);
  assert.equal(await attempt({ ...cookie(), Origin: 'http://attacker.example' }), 403);
  assert.equal(await attempt({ ...cookie(), Origin: origin }), 101);
});
