// Trade between businesses: a pharmacy connects to a factory and orders from
// it; a shop fills a cart from two vendors, the vendor confirms and assigns a
// rider, the rider delivers with a photo and the shop sees it delivered; and
// at the counter a search that finds nothing offers a vendor's listing.

import { expect, test, type APIRequestContext, type Browser, type Page } from '@playwright/test';
import { newOwner, registerVerifiedOwner, type Owner } from './support/api';
import { fillSignIn } from './support/views';

const demoPassword = process.env.TALVORA_E2E_DEMO_PASSWORD ?? 'Journey7Harbour';
const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(64, 1)]);

async function owner(request: APIRequestContext, label: string, name: string, type: string): Promise<Owner & { token: string }> {
  const o = { ...newOwner(label), businessName: `${name} ${Date.now().toString(36)}` };
  const token = await registerVerifiedOwner(request, o, type);
  return { ...o, token };
}

async function signedIn(browser: Browser, email: string, password: string): Promise<Page> {
  const page = await (await browser.newContext()).newPage();
  await fillSignIn(page, email, password);
  await expect(page).not.toHaveURL(/\/login/);
  return page;
}

test('a pharmacy connects to a factory, orders, and the factory delivers', async ({ page, browser, request }) => {
  const factory = await owner(request, 'factory', 'Acme Pharma', 'Medicine Factory');
  const pharmacy = await owner(request, 'pharmacy', 'Corner Pharmacy', 'Pharmacy');

  await fillSignIn(page, factory.email, factory.password);
  await expect(page).not.toHaveURL(/\/login/);
  await page.goto('/admin/factory/medicines');
  await page.getByRole('button', { name: 'Add Medicine' }).click();
  const medicine = page.getByRole('dialog', { name: 'Add Medicine' });
  await medicine.getByLabel('Name *').fill('Paracetamol 500mg');
  await medicine.getByLabel('Price *').fill('2.50');
  await medicine.getByLabel('Initial Stock').fill('100');
  await medicine.getByRole('button', { name: 'Add Medicine' }).click();
  await expect(medicine).toBeHidden();
  await expect(page.getByText('Paracetamol 500mg')).toBeVisible();

  const chemist = await signedIn(browser, pharmacy.email, pharmacy.password);
  await chemist.goto('/admin/pharmacy/factories');
  await expect(chemist.getByText('No connected factories')).toBeVisible();
  await chemist.goto('/admin/pharmacy/connections');
  await chemist.getByRole('button', { name: 'Request Connection' }).click();
  const ask = chemist.getByRole('dialog', { name: 'Request Connection' });
  await ask.getByRole('button', { name: 'Select a factory...' }).click();
  await ask.getByLabel('Search factorys').fill(factory.businessName);
  await ask.getByRole('button', { name: factory.businessName }).click();
  await ask.getByRole('button', { name: 'Request Connection' }).click();
  await expect(ask).toBeHidden();
  await expect(chemist.getByRole('row', { name: new RegExp(factory.businessName) })).toContainText('PENDING');

  await page.goto('/admin/factory/connections');
  await expect(page.getByText('Pending Requests (1)')).toBeVisible();
  await page.getByRole('button', { name: 'Approve' }).click();
  await expect(page.getByRole('row', { name: new RegExp(pharmacy.businessName) })).toContainText('APPROVED');

  await chemist.goto('/admin/pharmacy/factories');
  await chemist.getByRole('button', { name: factory.businessName }).click();
  const card = chemist.getByRole('article', { name: 'Paracetamol 500mg' });
  await card.getByRole('button', { name: 'Add' }).click();
  await card.getByRole('button', { name: 'Increase' }).click();
  await chemist.getByRole('button', { name: '1 items · $5.00' }).click();
  const place = chemist.getByRole('dialog', { name: `Place Order — ${factory.businessName}` });
  await place.getByLabel('Notes (optional)').fill('Before Friday');
  await place.getByRole('button', { name: 'Place Order' }).click();
  await expect(chemist.getByText('✓ Order SO-00001 placed successfully!')).toBeVisible();

  await page.goto('/admin/factory/orders');
  const order = page.getByRole('article', { name: 'Order SO-00001' });
  await expect(order).toContainText(`From: ${pharmacy.businessName}`);
  await expect(order).toContainText('Paracetamol 500mg × 2');
  for (const step of ['Approve', 'Mark Dispatched', 'Mark Delivered']) {
    await order.getByRole('button', { name: step }).click();
    await expect(order.getByRole('button', { name: step })).toBeHidden();
  }
  await expect(order).toContainText('DELIVERED');
  await page.goto('/admin/factory/medicines');
  await expect(page.getByText('Stock: 98')).toBeVisible();

  await chemist.goto('/admin/pharmacy/orders');
  await expect(chemist.getByRole('article', { name: 'Order SO-00001' })).toContainText('DELIVERED');
});

test('a cart from two vendors is placed, confirmed, and delivered by a rider with a photo', async ({ page, browser, request }) => {
  // Named for this run: the marketplace shows every live vendor's listings.
  const notebook = `Bulk Notebook ${Date.now().toString(36)}`;
  // A new vendor goes live and lists a product.
  const second = await owner(request, 'vendor', 'Beta Wholesale', 'Wholesale Vendor');
  const seller = await signedIn(browser, second.email, second.password);
  await seller.goto('/admin/vendor/listings');
  await expect(seller.getByText('Vendor approval required')).toBeVisible();
  await seller.goto('/admin/vendor-profile');
  await seller.getByLabel('Business Registration Number').fill('REG-77');
  await seller.getByLabel('Tax ID / NTN / VAT Number').fill('TAX-77');
  await seller.getByLabel('Owner National ID / Passport No.').fill('ID-77');
  await seller.getByRole('button', { name: 'Go Live on Marketplace' }).click();
  await expect(seller.getByText('Your vendor profile is now live on the marketplace!')).toBeVisible();
  await expect(seller.getByText('Live on Marketplace')).toBeVisible();
  await seller.goto('/admin/vendor/listings');
  await seller.getByRole('button', { name: 'Add Listing' }).click();
  const add = seller.getByRole('dialog', { name: 'Add Listing' });
  await add.getByLabel('Product Name *').fill(notebook);
  await add.getByLabel(/^Base Price/).fill('2');
  await add.getByLabel('Min. Order Qty (MOQ)').fill('10');
  await add.getByLabel('Quantity in Stock').fill('500');
  await add.getByRole('button', { name: 'Create Listing' }).click();
  await expect(seller.getByText('Listing created')).toBeVisible();
  await expect(seller.getByRole('listitem', { name: notebook })).toContainText('MOQ: 10 piece');
  const shop = await owner(request, 'shop', 'Corner Shop', 'Retail Shop');

  await fillSignIn(page, shop.email, shop.password);
  await expect(page).not.toHaveURL(/\/login/);
  await page.goto('/admin/marketplace');
  await page.getByRole('article', { name: 'USB-C Charging Cable' }).getByRole('button', { name: 'Add to Cart' }).click();
  await page.getByRole('article', { name: notebook }).getByRole('button', { name: 'Add to Cart' }).click();
  await page.getByRole('button', { name: /^Cart/ }).click();
  const cart = page.getByRole('dialog', { name: 'Wholesale Cart' });
  await expect(cart).toContainText('2 separate orders will be placed (one per vendor)');
  await cart.getByLabel('Delivery address').fill('7 Harbour Road');
  await cart.getByRole('button', { name: 'Place Order' }).click();
  await expect(page.getByText(/^Orders placed! Numbers: WO-\d+-\d{4}, WO-\d+-\d{4}$/)).toBeVisible();

  const vendor = await signedIn(browser, 'owner@vendor.demo.talvora.test', demoPassword);
  await vendor.goto('/admin/vendor/orders');
  const incoming = vendor.getByRole('article').filter({ hasText: `From: ${shop.businessName}` });
  await incoming.getByRole('button', { name: 'Confirm Order' }).click();
  await expect(incoming.getByRole('button', { name: 'Mark Shipped' })).toBeVisible();
  await incoming.getByRole('button', { name: 'Expand' }).click();
  await expect(incoming).toContainText('Delivery: 7 Harbour Road');
  await incoming.getByLabel('Assign Rider').selectOption({ label: 'Riley Rider' });
  await expect(vendor.getByText('Rider assigned successfully')).toBeVisible();
  const number = (await incoming.getAttribute('aria-label'))!.replace('Order ', '');

  const rider = await signedIn(browser, 'rider@vendor.demo.talvora.test', demoPassword);
  await expect(rider).toHaveURL(/\/staff\/rider\/dashboard$/);
  await expect(rider.getByText(/You have \d+ orders? ready for pickup/)).toBeVisible();
  await rider.goto('/staff/rider/deliveries');
  const delivery = rider.getByRole('article', { name: `Order ${number}` });
  await delivery.getByRole('button', { name: 'Mark Picked Up' }).click();
  await expect(rider.getByText('Order marked as picked up')).toBeVisible();
  await delivery.getByRole('button', { name: 'Mark Delivered' }).click();
  const confirm = rider.getByRole('dialog', { name: 'Mark as Delivered' });
  await expect(confirm.getByRole('button', { name: 'Confirm Delivery' })).toBeDisabled();
  await confirm.getByRole('button', { name: 'Bank Transfer' }).click();
  await confirm.getByLabel('Transaction Reference').fill('TXN123456');
  await confirm.getByLabel('Delivery Proof Photo').setInputFiles({ name: 'proof.png', mimeType: 'image/png', buffer: png });
  await confirm.getByRole('button', { name: 'Confirm Delivery' }).click();
  await expect(rider.getByText('Order marked as delivered')).toBeVisible();
  await rider.getByRole('tab', { name: /Delivered/ }).click();
  await rider.getByRole('article', { name: `Order ${number}` }).getByRole('button', { name: 'Expand' }).click();
  await expect(rider.getByRole('img', { name: `Delivery proof of ${number}` })).toBeVisible();

  await page.goto('/admin/wholesale-orders');
  await expect(page.getByRole('article', { name: `Order ${number}` })).toContainText('Order delivered');
  await vendor.reload();
  await vendor.getByRole('article', { name: `Order ${number}` }).getByRole('button', { name: 'Expand' }).click();
  await expect(vendor.getByText('Payment: Bank Transfer — TXN123456')).toBeVisible();
  await expect(vendor.getByRole('img', { name: `Delivery proof of ${number}` })).toBeVisible();
});

test('at the counter a search that finds nothing places a wholesale order', async ({ page, request }) => {
  const shop = await owner(request, 'counter', 'Counter Shop', 'Retail Shop');
  await fillSignIn(page, shop.email, shop.password);
  await expect(page).not.toHaveURL(/\/login/);
  await page.goto('/admin/pos');
  await page.getByPlaceholder('Enter item name, SKU or scan barcode').fill('Thermal Receipt');
  const drawer = page.getByRole('dialog', { name: 'Vendor Suggestions' });
  await expect(drawer).toContainText('1 vendor listing found');
  const listing = drawer.getByRole('article', { name: 'Thermal Receipt Paper' });
  await listing.getByRole('button', { name: 'Quick Wholesale Order' }).click();
  await listing.getByRole('spinbutton').fill('3');
  await listing.getByRole('button', { name: 'Place Order' }).click();
  await expect(page.getByText('Wholesale order placed! Check your orders in the Marketplace.')).toBeVisible();
  await page.goto('/admin/wholesale-orders');
  await expect(page.getByRole('article').first()).toContainText('Demo Wholesale Vendor');
});
