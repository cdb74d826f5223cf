// Creates a platform operator the way an installer does: the service binary
// with --create-operator against the running service's data folder and
// database, the credentials in the environment.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { service } from './env';

const run = promisify(execFile);

export async function createOperator(email: string, password: string, name = 'Platform Operator'): Promise<string> {
  const { stdout } = await run(
    service.binary,
    ['--create-operator', '--data-dir', service.dataDir, '--database', service.database, '--log-level', 'warn'],
    {
      env: {
        ...process.env,
        TALVORA_OPERATOR_EMAIL: email,
        TALVORA_OPERATOR_PASSWORD: password,
        TALVORA_OPERATOR_NAME: name,
      },
    },
  );
  return stdout;
}
