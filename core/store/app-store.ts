// The AppStore: every DomainStore of the store table under its key. Stores a
// domain has built are listed in BuiltStores; every other key holds a
// placeholder at its initial state (the stated one, else the standard list
// state) until its domain builds it.

import { combineReducers, configureStore, type Reducer } from '@reduxjs/toolkit';
import { authReducer } from '../session/auth-store';
import { profileReducer } from '../session/profile-store';
import { branchReducer } from '../branch/branch-store';
import { myBusinessesReducer } from '../branch/my-businesses-store';
import { notificationsReducer } from '../notifications/notifications-store';
import { adminDashboardReducer, staffDashboardReducer } from '../dashboards/dashboard-store';
import { listState } from './list-store';
import { StatedInitialStates, StoreGroups, TopLevelStores } from './store-table';

type AnyReducer = Reducer<any>;

/** State of a store that is not built yet. */
export type PlaceholderState = Readonly<Record<string, unknown>>;

const BuiltStores = {
  top: {
    auth: authReducer,
    branch: branchReducer,
    profile: profileReducer,
    notifications: notificationsReducer,
  },
  admin: {
    myBusinesses: myBusinessesReducer,
    dashboard: adminDashboardReducer,
  },
  superAdmin: {},
  employee: {
    staffDashboard: staffDashboardReducer,
  },
} satisfies {
  top: Partial<Record<keyof typeof TopLevelStores, AnyReducer>>;
  admin: Partial<Record<keyof typeof StoreGroups.admin, AnyReducer>>;
  superAdmin: Partial<Record<keyof typeof StoreGroups.superAdmin, AnyReducer>>;
  employee: Partial<Record<keyof typeof StoreGroups.employee, AnyReducer>>;
};

type Composed<Keys extends object, Built> = {
  [K in keyof Keys]: K extends keyof Built ? Built[K] : Reducer<PlaceholderState>;
};

/** The initial state of a store not built yet, by its path. */
export function placeholderState(path: string): PlaceholderState {
  const stated = StatedInitialStates[path];
  return structuredClone(stated ?? listState<unknown>());
}

function placeholder(path: string): Reducer<PlaceholderState> {
  const initial = placeholderState(path);
  return (state = initial) => state;
}

function compose<Keys extends object, Built extends object>(keys: Keys, built: Built, prefix: string) {
  const reducers: Record<string, AnyReducer> = {};
  for (const key of Object.keys(keys)) {
    reducers[key] = (built as Record<string, AnyReducer>)[key] ?? placeholder(prefix + key);
  }
  return reducers as Composed<Keys, Built>;
}

const rootReducer = combineReducers({
  ...compose(TopLevelStores, BuiltStores.top, ''),
  admin: combineReducers(compose(StoreGroups.admin, BuiltStores.admin, 'admin.')),
  superAdmin: combineReducers(compose(StoreGroups.superAdmin, BuiltStores.superAdmin, 'superAdmin.')),
  employee: combineReducers(compose(StoreGroups.employee, BuiltStores.employee, 'employee.')),
});

/** A new AppStore; stores that persist a value read local storage now. */
export function createAppStore() {
  return configureStore({ reducer: rootReducer });
}

export type AppStore = ReturnType<typeof createAppStore>;
export type RootState = ReturnType<typeof rootReducer>;
export type AppDispatch = AppStore['dispatch'];
