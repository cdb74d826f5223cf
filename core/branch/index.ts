// The branch context: the `branch` and `myBusinesses` stores and the
// switcher. The two location views are default exports of their own modules,
// loaded lazily through the portal routes.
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

