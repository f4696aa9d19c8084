// Starts web/serve.py on a free port for the browser test and the start-up benchmark; resolves
// with the address it prints and the process, to be killed when done.
import { spawn } from 'node:child_process';
import path from 'node:path';

export function serve(root, site) {
  return new Promise((resolve, reject) => {
    const p = spawn('python3', [path.join(root, 'web/serve.py'), site, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    p.stdout.on('data', d => {
      out += d;
      const m = out.match(/serving (http:\/\/\S+)/);
      if (m) resolve({ url: m[1], proc: p });
    });
    p.on('exit', code => reject(new Error(`the server ended with ${code}`)));
  });
}
