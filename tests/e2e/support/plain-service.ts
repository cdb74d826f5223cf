// A second talvora-server on the journeys' database without the Google
// Sheets settings, for journeys that check what a service without that
// connector tells the user. Ended by the journey that started it.

import { spawn, type ChildProcess } from 'node:child_process';
import { service } from './env';

export interface PlainService {
  baseUrl: string;
  stop: () => Promise<void>;
}

export async function startPlainService(): Promise<PlainService> {
  const child: ChildProcess = spawn(
    service.binary,
    ['--address', '127.0.0.1', '--port', '0', '--data-dir', service.dataDir, '--database', service.database,
      '--threads', '2', '--log-level', 'warn', '--signup-limit', '100000', '--no-scheduled-jobs'],
    { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, TALVORA_SHEETS_CLIENT_ID: '', TALVORA_SHEETS_CLIENT_SECRET: '' } },
  );
  const baseUrl = await new Promise<string>((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error('the second service did not start')), 30_000);
    child.stdout?.on('data', (chunk: Buffer) => {
      seen += chunk.toString();
      const match = /talvora-server listening on (\S+)/.exec(seen);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.on('exit', () => reject(new Error('the second service ended at start-up')));
  });
  return {
    baseUrl,
    stop: () =>
      new Promise<void>((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.on('exit', () => resolve());
        child.kill('SIGTERM');
      }),
  };
}
