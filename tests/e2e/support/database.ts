// Writes straight into the running service's database, for records no public
// endpoint creates: through the sqlite3 tool on the SQLite run and psql on the
// PostgreSQL run. The statement goes on standard input.

import { execFile } from 'node:child_process';
import { service } from './env';

/** A SQL text literal (quotes doubled; both databases read backslashes as they are). */
function literal(text: string): string {
  return `'${text.replace(/'/g, "''")}'`;
}

function runSql(sql: string): Promise<void> {
  const postgres = /^postgres(ql)?:\/\//.test(service.database);
  const [command, args, script] = postgres
    ? ['psql', [service.database, '-X', '-q', '-v', 'ON_ERROR_STOP=1'], sql]
    : ['sqlite3', ['-bail', service.database], `.timeout 10000\n${sql}`];
  return new Promise((resolve, reject) => {
    const child = execFile(command, args, (error, _stdout, stderr) => {
      if (error) reject(new Error(`${command} failed: ${stderr || error.message}`));
      else resolve();
    });
    child.stdin?.end(script);
  });
}

/** An unread notification for the user with `userId`, made now. */
export async function insertNotification(userId: string, title: string, message: string): Promise<void> {
  if (!/^\d+$/.test(userId)) throw new Error(`not a user id: ${userId}`);
  await runSql(
    'INSERT INTO notifications (user_id, business_id, title, message, notification_type, is_read, created_at) ' +
      `SELECT id, business_id, ${literal(title)}, ${literal(message)}, 'general', 0, ${literal(new Date().toISOString())} ` +
      `FROM users WHERE id = ${userId};\n`,
  );
}

/** Turns the platform account `email` into a support member holding `codes`. */
export async function makeSupportMember(email: string, codes: string[]): Promise<void> {
  await runSql(
    `UPDATE users SET role = 'support-staff', permission_codes = ${literal(JSON.stringify(codes))} WHERE email = ${literal(email.toLowerCase())};\n`,
  );
}

/** Sets the enabled feature codes of the business whose member is `email`. */
export async function setBusinessCodes(email: string, codes: string[]): Promise<void> {
  await runSql(
    `UPDATE businesses SET permission_codes = ${literal(JSON.stringify(codes))} WHERE id = (SELECT business_id FROM users WHERE email = ${literal(email.toLowerCase())});\n`,
  );
}

/** A store connection of the business whose member is `email`, as a sign-in would leave it (credentials unusable). */
export async function insertStoreConnection(email: string, platform: string): Promise<void> {
  if (!/^[a-z]+$/.test(platform)) throw new Error(`not a platform id: ${platform}`);
  await runSql(
    'INSERT INTO ecommerce_connections (business_id, platform, credentials_sealed, created_at, updated_at) ' +
      `SELECT business_id, '${platform}', 'unsealed-test-value', ${literal(new Date().toISOString())}, ${literal(new Date().toISOString())} ` +
      `FROM users WHERE email = ${literal(email.toLowerCase())};\n`,
  );
}
