// The AppStore: every DomainStore of the store table under its key. Stores a
// domain has built are listed in BuiltStores; every other key holds a
// placeholder at its initial state (the stated one, else the standard list
// state) until its domain builds it.

import { combineReducers, configureStore, type Middleware, type Reducer, type UnknownAction } from '@reduxjs/toolkit';
import { setSessionEndHandler } from '../api/transport';
import { authReducer } from '../session/auth-store';
import { profileReducer } from '../session/profile-store';
import { branchReducer } from '../branch/branch-store';
import { myBusinessesReducer } from '../branch/my-businesses-store';
import { notificationsReducer } from '../notifications/notifications-store';
import { staffReducer } from '../../people/staff/staff-store';
import { rolesReducer } from '../../people/staff/roles-store';
import { adminProductsReducer } from '../../catalog/products/products-store';
import { adminDashboardReducer, staffDashboardReducer } from '../dashboards/dashboard-store';
import { importBatchesReducer } from '../../catalog/imports/import-batches-store';
import { googleSheetsReducer } from '../../catalog/imports/google-sheets-store';
import { ecommerceReducer } from '../../catalog/ecommerce/ecommerce-store';
import { customersReducer } from '../../sales/customers/customers-store';
import { invoiceTemplateReducer } from '../../sales/documents/template-store';
import { categoriesReducer } from '../../catalog/reference/categories-store';
import { suppliersReducer } from '../../catalog/reference/suppliers-store';
import { manufacturersReducer } from '../../catalog/reference/manufacturers-store';
import { taxesReducer } from '../../catalog/reference/taxes-store';
import { miscChargesReducer } from '../../catalog/reference/misc-charges-store';
import { deviceConditionsReducer } from '../../catalog/reference/device-conditions-store';
import { paymentAccountsReducer } from '../../catalog/reference/payment-accounts-store';
import { settingsReducer } from '../../sales/settings/settings-store';
import { activityReducer } from '../../platform/activity-log/activity-store';
import { posReducer } from '../../sales/pos/pos-store';
import { ordersReducer } from '../../sales/invoices/orders-store';
import { supplierBillsReducer } from '../../catalog/bills/supplier-bills-store';
import { adminTicketsReducer, ticketStatusesReducer } from '../../catalog/repairs/tickets-store';
import { newTicketReducer } from '../../catalog/repairs/new-ticket-store';
import { arcadeReducer, snookerReducer } from '../../industries/timed-play/desk-store';
import { gamingTicketRatesReducer, gamingTicketsReducer, gamingTicketTemplateReducer } from '../../industries/gaming-tickets/tickets-store';
import { realEstateReducers } from '../../industries/real-estate/store';
import { supportChatUiReducer } from '../../platform/support/support-chat-ui-store';
import { attendancePolicyReducer } from '../../people/attendance/policy-store';
import { leaveQuotasReducer } from '../../people/leave/quotas-store';
import { claimCategoriesReducer, claimsReducer } from '../../people/hr-records/claims-store';
import { adminTasksReducer, announcementsReducer, myReviewsReducer, myTasksReducer, reviewsReducer } from '../../people/hr-records/records-store';
import {
  companyDocumentsReducer,
  departmentsReducer,
  documentCategoriesReducer,
  hrDocumentsReducer,
  hrmsDashboardReducer,
  internalJobsReducer,
  jobBoardReducer,
  myTrainingsReducer,
  orgChartReducer,
  trainingsReducer,
} from '../../people/directory/directory-store';
import { adminAttendanceReducer } from '../../people/attendance/admin-store';
import { leaveReducer } from '../../people/leave/leave-store';
import { finesReducer, myPayslipsReducer, payrollReducer, payslipTemplateReducer, salaryAdvancesReducer } from '../../people/payroll/payroll-store';
import { employeeAttendanceReducer } from '../../people/attendance/employee-store';
import { budgetsReducer, expenseCategoriesReducer, expensesReducer } from '../../finance/expenses/expenses-store';
import { clientReducer } from '../../finance/client-portal/client-store';
import { projectClientsReducer } from '../../finance/project-clients/project-clients-store';
import { projectMarketplacesReducer, projectsReducer } from '../../finance/projects/projects-store';
import { adminReportsReducer } from '../../finance/reports/reports-store';
import { financeDashboardReducer } from '../../finance/dashboard/dashboard-store';
import {
  marketplaceReducer,
  riderReducer,
  vendorIncomingOrdersReducer,
  vendorListingsReducer,
  vendorProfileReducer,
  wholesaleOrdersReducer,
} from '../../industries/wholesale/store';
import { listState } from './list-store';
import { resetStores } from './reset';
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
    client: clientReducer,
  },
  admin: {
    departments: departmentsReducer,
    orgChart: orgChartReducer,
    hrDocuments: hrDocumentsReducer,
    documentCategories: documentCategoriesReducer,
    internalJobs: internalJobsReducer,
    adminTrainings: trainingsReducer,
    hrmsDashboard: hrmsDashboardReducer,
    claims: claimsReducer,
    claimCategories: claimCategoriesReducer,
    announcements: announcementsReducer,
    adminTasks: adminTasksReducer,
    reviews: reviewsReducer,
    myBusinesses: myBusinessesReducer,
    settings: settingsReducer,
    staff: staffReducer,
    roles: rolesReducer,
    customers: customersReducer,
    invoiceTemplate: invoiceTemplateReducer,
    importBatches: importBatchesReducer,
    googleSheets: googleSheetsReducer,
    ecommerce: ecommerceReducer,
    adminProducts: adminProductsReducer,
    categories: categoriesReducer,
    suppliers: suppliersReducer,
    manufacturers: manufacturersReducer,
    taxes: taxesReducer,
    miscCharges: miscChargesReducer,
    deviceConditions: deviceConditionsReducer,
    paymentAccounts: paymentAccountsReducer,
    dashboard: adminDashboardReducer,
    pos: posReducer,
    orders: ordersReducer,
    supplierBills: supplierBillsReducer,
    expenseCategories: expenseCategoriesReducer,
    budgets: budgetsReducer,
    expenses: expensesReducer,
    projects: projectsReducer,
    projectMarketplaces: projectMarketplacesReducer,
    projectClients: projectClientsReducer,
    reports: adminReportsReducer,
    financeDashboard: financeDashboardReducer,
    adminTickets: adminTicketsReducer,
    ticketStatuses: ticketStatusesReducer,
    newTicket: newTicketReducer,
    snooker: snookerReducer,
    arcade: arcadeReducer,
    gamingTicketRates: gamingTicketRatesReducer,
    gamingTickets: gamingTicketsReducer,
    gamingTicketTemplate: gamingTicketTemplateReducer,
    ...realEstateReducers,
    supportChatUi: supportChatUiReducer,
    attendancePolicy: attendancePolicyReducer,
    leaveQuotas: leaveQuotasReducer,
    attendance: adminAttendanceReducer,
    leave: leaveReducer,
    payroll: payrollReducer,
    payslipTemplate: payslipTemplateReducer,
    salaryAdvances: salaryAdvancesReducer,
    fines: finesReducer,
    marketplace: marketplaceReducer,
    wholesaleOrders: wholesaleOrdersReducer,
    vendorIncomingOrders: vendorIncomingOrdersReducer,
    rider: riderReducer,
    vendorProfile: vendorProfileReducer,
    vendorListings: vendorListingsReducer,
  },
  superAdmin: {
    activity: activityReducer,
  },
  employee: {
    documents: companyDocumentsReducer,
    jobBoard: jobBoardReducer,
    trainings: myTrainingsReducer,
    tasks: myTasksReducer,
    reviews: myReviewsReducer,
    staffDashboard: staffDashboardReducer,
    attendance: employeeAttendanceReducer,
    payslips: myPayslipsReducer,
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

/** Whether a domain has built the store at `path` ("admin.orders", "auth"). */
export function isBuiltStore(path: string): boolean {
  const [head, tail] = path.split('.');
  const group = (tail ? (BuiltStores as Record<string, object>)[head] : BuiltStores.top) as Record<string, unknown> | undefined;
  return Boolean(group && Object.hasOwn(group, tail ?? head));
}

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

type CombinedState = ReturnType<typeof rootReducer>;

/** The root reducer with the reset: every store but `auth` back to its initial state. */
function appReducer(state: CombinedState | undefined, action: UnknownAction): CombinedState {
  if (resetStores.match(action)) return rootReducer({ auth: state?.auth } as CombinedState, action);
  return rootReducer(state, action);
}

type OperationMeta = { meta?: { requestId?: unknown; requestStatus?: unknown } };

/**
 * Drops the outcome of an operation that started before the last reset, so
 * a late answer for the previous user never lands in the fresh stores. The
 * session's own operations ("auth/...") pass: `auth` outlives a reset.
 */
function lateOutcomeGuard(): Middleware {
  const started = new Set<string>();
  return () => (next) => (action) => {
    if (resetStores.match(action)) started.clear();
    const { requestId, requestStatus } = (action as OperationMeta).meta ?? {};
    const type = (action as { type?: unknown }).type;
    if (typeof requestId === 'string' && typeof type === 'string' && !type.startsWith('auth/')) {
      if (requestStatus === 'pending') started.add(requestId);
      else if (requestStatus === 'fulfilled' || requestStatus === 'rejected') {
        if (!started.delete(requestId)) return action;
      }
    }
    return next(action);
  };
}

/**
 * A new AppStore; stores that persist a value read local storage now. A 401
 * answer anywhere resets it.
 */
export function createAppStore() {
  const store = configureStore({ reducer: appReducer, middleware: (defaults) => defaults().concat(lateOutcomeGuard()) });
  setSessionEndHandler(() => store.dispatch(resetStores()));
  return store;
}

export type AppStore = ReturnType<typeof createAppStore>;
export type RootState = CombinedState;
export type AppDispatch = AppStore['dispatch'];
