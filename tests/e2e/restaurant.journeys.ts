// A restaurant evening: the owner lands on the restaurant dashboard, adds a
// table and a dish, takes a table order and moves it to served, while a
// second signed-in page (the kitchen) follows every change without a reload.

import { expect, test, type Page } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { fillSignIn } from './support/views';

const card = (page: Page, heading: string) => page.getByTestId('order-card').filter({ hasText: heading });

test('a table order goes from taken to served while the kitchen watches live', async ({ page, browser, request }) => {
  const owner = newOwner('restaurant');
  await registerVerifiedOwner(request, owner, 'Restaurant');

  await fillSignIn(page, owner.email, owner.password);
  await expect(page).toHaveURL(/\/admin\/restaurant\/dashboard$/);
  await expect(page.getByRole('heading', { name: 'Restaurant Dashboard' })).toBeVisible();
  await expect(page.getByText('No tables configured')).toBeVisible();

  await page.getByRole('link', { name: 'Tables' }).first().click();
  await expect(page.getByRole('heading', { name: 'Table Management' })).toBeVisible();
  await page.getByRole('button', { name: 'Add New Table' }).click();
  const tableDialog = page.getByRole('dialog', { name: 'Add New Table' });
  await tableDialog.getByLabel('Table Number').fill('12');
  await tableDialog.getByLabel('Number of Seats').fill('4');
  await tableDialog.getByRole('button', { name: 'Add Table' }).click();
  await expect(tableDialog).toBeHidden();
  await expect(page.getByTestId('table-card')).toContainText(['Table124 SeatsAVAILABLE']);
  // The service's refusal reaches the dialog, which stays open.
  await page.getByRole('button', { name: 'Add New Table' }).click();
  await tableDialog.getByLabel('Table Number').fill('12');
  await tableDialog.getByLabel('Number of Seats').fill('2');
  await tableDialog.getByRole('button', { name: 'Add Table' }).click();
  await expect(tableDialog.getByRole('alert')).toHaveText('Table 12 already exists');
  await tableDialog.getByRole('button', { name: 'Cancel' }).click();

  await page.goto('/admin/restaurant/menu');
  await page.getByRole('button', { name: 'Add Menu Item' }).click();
  const dishDialog = page.getByRole('dialog', { name: 'Add New Menu Item' });
  await dishDialog.getByLabel('Item Name').fill('Grilled Salmon');
  await dishDialog.getByLabel('Category').selectOption('Main Course');
  await dishDialog.getByLabel('Price').fill('18.50');
  await expect(dishDialog.getByLabel('Available for ordering')).toBeChecked();
  await dishDialog.getByRole('button', { name: 'Add Item' }).click();
  await expect(dishDialog).toBeHidden();
  const dishRow = page.getByRole('row', { name: /Grilled Salmon/ });
  await expect(dishRow).toContainText('Main Course');
  await expect(dishRow).toContainText('18.50');
  await expect(dishRow.getByRole('button', { name: 'Available' })).toBeVisible();

  // The kitchen: another browser, signed in on its own, watching the orders.
  const kitchenContext = await browser.newContext();
  const kitchen = await kitchenContext.newPage();
  await fillSignIn(kitchen, owner.email, owner.password);
  await expect(kitchen).toHaveURL(/\/admin\/restaurant\/dashboard$/);
  await kitchen.goto('/admin/restaurant/orders');
  await expect(kitchen.getByText('No orders found')).toBeVisible();
  await kitchen.evaluate(() => {
    (window as unknown as { kitchenMark: boolean }).kitchenMark = true;
  });

  await page.goto('/admin/restaurant/orders');
  await page.getByRole('button', { name: 'Create New Order' }).click();
  const orderDialog = page.getByRole('dialog', { name: 'Create New Order' });
  await orderDialog.getByLabel('Table').selectOption({ label: 'Table 12' });
  await orderDialog.getByLabel('Items (comma separated)').fill('2x Grilled Salmon');
  await orderDialog.getByLabel('Notes').fill('No butter');
  await orderDialog.getByRole('button', { name: 'Create Order' }).click();
  await expect(orderDialog).toBeHidden();
  const taken = card(page, 'RO-0001 - Table 12');
  await expect(taken).toContainText('2x Grilled Salmon - Rs18.50');
  await expect(taken).toContainText('Total: Rs37.00');
  await expect(taken.getByRole('button', { name: 'Mark Ready' })).toBeVisible();

  const watched = card(kitchen, 'RO-0001 - Table 12');
  await expect(watched).toContainText('Pending');
  await expect(watched).toContainText('No butter');

  await taken.getByRole('button', { name: 'Mark Ready' }).click();
  await expect(watched).toContainText('Ready');
  await expect(watched.getByRole('button', { name: 'Mark Served' })).toBeVisible();
  await expect(kitchen.getByTestId('order-counter').filter({ hasText: 'Ready to Serve' })).toContainText('1');

  await taken.getByRole('button', { name: 'Mark Served' }).click();
  await expect(watched).toContainText('Served');
  await expect(watched.getByRole('button')).toHaveCount(0);
  await expect(taken.getByRole('button')).toHaveCount(0);
  // Every change arrived without the kitchen reloading.
  expect(await kitchen.evaluate(() => (window as unknown as { kitchenMark?: boolean }).kitchenMark)).toBe(true);

  await page.goto('/admin/restaurant/dashboard');
  const figure = (label: string) => page.getByTestId('restaurant-figure').filter({ hasText: label });
  await expect(figure('Active Orders')).toContainText('0');
  await expect(figure('Available Tables')).toContainText('1/1');
  await expect(figure('Menu Items')).toContainText('1');
  await expect(page.getByTestId('recent-order')).toContainText(['RO-0001 - Table 12Served2x Grilled SalmonRs37.00']);
  await kitchenContext.close();
});
