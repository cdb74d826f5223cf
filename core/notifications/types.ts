// A notification of the signed-in user, as the service lists it or as made
// from a push message.

export interface NotificationRecord {
  /** The service's id; an entry made from a push message takes the message's `notificationId`. */
  id: string;
  title: string;
  message: string;
  /** "general" when a push message names none; "permission_update" re-reads the user's codes. */
  notificationType: string;
  isRead: boolean;
  /** ISO-8601 instant of creation. */
  insertedDate: string;
}
