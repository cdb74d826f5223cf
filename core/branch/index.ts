// The branch context: the `branch` and `myBusinesses` stores, the switcher,
// and the two location views (loaded lazily through their routes).
export {
  branchReducer,
  branchStore,
  canListBranches,
  clearBranch,
  isBranchMode,
  refreshBranches,
  restoredBranch,
  setActiveBranch,
  setBranches,
  type BranchState,
} from './branch-store';
export {
  addBranch,
  deleteBranch,
  fetchMyBusinesses,
  myBusinessesReducer,
  myBusinessesStore,
  updateBranch,
  updateMain,
  type MyBusinessesState,
} from './my-businesses-store';
export { BranchSwitcher, isCurrentLocation } from './BranchSwitcher';
export { useCloseOnOutsidePress } from './outside-press';
export type { ActiveBranch, BranchStats, LocationList, LocationRecord } from './types';

/** Route entries of the location views. */
export const BranchViewRoutes = {
  myBusinesses: { path: '/admin/my-businesses', load: () => import('./MyBusinessesView') },
  multiBranch: { path: '/admin/multi-branch-view', load: () => import('./MultiBranchView') },
} as const;
