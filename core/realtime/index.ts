// The hosted identity client, its sync with the app user, the push token and
// the realtime document store.
export { HostedIdentity, hostedIdentity, indexedDbVault, memoryVault, type Identity, type IdentityListener, type IdentityVault } from './hosted-identity';
export { HostedAuthSync, hostedAuthSync, fetchCustomToken } from './hosted-auth-sync';
export { getPushToken } from './push-token';
export {
  addDoc,
  arrayRemove,
  arrayUnion,
  collection,
  deleteDoc,
  deleteField,
  doc,
  documentStore,
  getDoc,
  getDocs,
  limit,
  onSnapshot,
  orderBy,
  query,
  RealtimeError,
  serverTimestamp,
  setDoc,
  Timestamp,
  updateDoc,
  where,
  type DocumentChange,
  type DocumentData,
  type DocumentSnapshot,
  type QueryDocumentSnapshot,
  type QuerySnapshot,
  type Unsubscribe,
} from './documents';
