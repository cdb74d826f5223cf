// The one action that puts every DomainStore of the AppStore back to its
// initial state (the session's own `auth` store excepted: its actions own
// it). Sign-out, a 401 answer and entering or leaving an impersonated
// business dispatch it, so the next user in the same window never sees the
// previous one's records.
import { createAction } from '@reduxjs/toolkit';

export const resetStores = createAction('app/resetStores');
