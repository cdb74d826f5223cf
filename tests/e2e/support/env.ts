// The running service the journeys drive, as tests/e2e/run.sh describes it
// in the environment: its address, data folder, database, binary and the
// password of its demo accounts.

import path from 'node:path';

function required(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the journeys through tests/e2e/run.sh`);
  return value;
}

export const service = {
  get baseUrl(): string {
    return required('TALVORA_E2E_BASE_URL');
  },
  get dataDir(): string {
    return required('TALVORA_E2E_DATA_DIR');
  },
  /** SQLite file path or postgres:// URL the service runs on. */
  get database(): string {
    return required('TALVORA_E2E_DATABASE');
  },
  get binary(): string {
    return required('TALVORA_E2E_SERVER');
  },
  get demoPassword(): string {
    return required('TALVORA_E2E_DEMO_PASSWORD');
  },
  get outboxDir(): string {
    return path.join(this.dataDir, 'outbox');
  },
};
