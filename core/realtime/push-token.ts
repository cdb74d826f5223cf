// Push token of this device for the notification service. The notifications
// layer fills this in; until then there is no token and callers leave it out.

/** The device's push token, or undefined when none can be obtained; never throws. */
export async function getPushToken(): Promise<string | undefined> {
  return undefined;
}
