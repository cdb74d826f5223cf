// Mounting a reference view for its tests: the reference stores, a signed-in
// user with the given codes, a router, the toast area and a currency, over a
// stubbed service.
import type { ComponentType } from 'react';
import { render } from '@testing-library/react';
import { Provider } from 'react-redux';
import { MemoryRouter } from 'react-router-dom';
import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { ToastArea } from '../../core/feedback/ToastArea';
import { ThemeProvider } from '../../core/theme/theme-context';
import { authReducer } from '../../core/session/auth-store';
import { stubService, type StubReply } from '../../core/session/testing/service-stub';
import { CurrencyContext, currencyValue } from '../../sales/settings/CurrencyContext';
import { categoriesReducer } from './categories-store';
import { deviceConditionsReducer } from './device-conditions-store';
import { manufacturersReducer } from './manufacturers-store';
import { miscChargesReducer } from './misc-charges-store';
import { paymentAccountsReducer } from './payment-accounts-store';
import { suppliersReducer } from './suppliers-store';
import { taxesReducer } from './taxes-store';

export function openReferenceView(View: ComponentType, answers: Record<string, StubReply | StubReply[]> = {}, codes: string[] = []) {
  localStorage.setItem('pos_access_token', 'tok');
  localStorage.setItem(
    'pos_user',
    JSON.stringify({ id: 'u1', name: 'Owner', email: 'o@x.test', role: 'admin', permissionCodes: codes, businessPermissionCodes: [] }),
  );
  const service = stubService(answers);
  const store = configureStore({
    reducer: {
      auth: authReducer,
      admin: combineReducers({
        categories: categoriesReducer,
        suppliers: suppliersReducer,
        manufacturers: manufacturersReducer,
        taxes: taxesReducer,
        miscCharges: miscChargesReducer,
        deviceConditions: deviceConditionsReducer,
        paymentAccounts: paymentAccountsReducer,
      }),
    },
  });
  render(
    <Provider store={store}>
      <MemoryRouter>
        <ThemeProvider>
          <CurrencyContext.Provider value={currencyValue('PKR')}>
            <View />
            <ToastArea />
          </CurrencyContext.Provider>
        </ThemeProvider>
      </MemoryRouter>
    </Provider>,
  );
  return { service, store };
}

export { findToast } from '../../core/test/mount';
