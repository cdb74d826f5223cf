// ProductFormDialog and its bodies: required name, the price-floor warning,
// whole and decimal fields, tax mode, adding to several businesses at once,
// and the generated barcode.
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ean13CheckDigit, generateBarcode } from './barcode';
import { createBody, emptyForm, updateBody } from './form-body';
import { ProductFormDialog } from './ProductFormDialog';
import type { SentRequest } from '../../core/session/testing/service-stub';
import { findToast, mount, product, signIn, stubProducts } from './testing';

function openAdd(extra = {}, user = {}) {
  signIn(user);
  const service = stubProducts([], extra);
  const onSaved = vi.fn();
  const onClose = vi.fn();
  mount(<ProductFormDialog open onClose={onClose} onSaved={onSaved} />);
  return { service, onSaved, onClose };
}

describe('ProductFormDialog', () => {
  it('needs a name and warns when the price is below the floor', async () => {
    openAdd();
    const add = screen.getByRole('button', { name: 'Add Product' });
    expect((add as HTMLButtonElement).disabled).toBe(true);
    await userEvent.type(screen.getByLabelText(/Min Selling Price/), '10');
    await userEvent.type(screen.getByLabelText('Price ($) *'), '9.99');
    expect(screen.getByText('Price is below the minimum selling price')).toBeTruthy();
    await userEvent.type(screen.getByLabelText('Product Name *'), 'Cable');
    expect((add as HTMLButtonElement).disabled).toBe(false);
  });

  it('adds to the main business and two branches with one request each', async () => {
    const { service, onSaved } = openAdd({
      'GET /admin/branches': { body: { data: { main: { id: 'm1' }, branches: [{ id: 'b2', name: 'North' }, { id: 'b3', name: 'South' }] } } },
      'POST /admin/products': { status: 201, body: { data: {} } },
    });
    await userEvent.type(screen.getByLabelText('Product Name *'), 'Cable');
    await userEvent.type(screen.getByLabelText('Stock Quantity'), '7.9');
    await userEvent.click(await screen.findByLabelText(/North/));
    await userEvent.click(screen.getByLabelText(/South/));
    await userEvent.click(screen.getByRole('button', { name: 'Add to 3 Businesses' }));
    expect(await findToast('Product added to 3 businesses')).toBeTruthy();
    const posts = service.sent('POST /admin/products');
    expect(posts).toHaveLength(3);
    expect(posts.map((p) => p.headers.get('X-Branch-Id')).sort()).toEqual(['b2', 'b3', null].sort());
    expect(posts[0].body).toMatchObject({ name: 'Cable', stock: 7.9, price: 0, isTaxExcluded: false, warrantyDays: null });
    expect(onSaved).toHaveBeenCalledTimes(1);
  });

  it('reports a partial failure and keeps the dialog open when every target fails', async () => {
    const { service, onSaved } = openAdd({
      'GET /admin/branches': { body: { data: { main: { id: 'm1' }, branches: [{ id: 'b2', name: 'North' }] } } },
      'POST /admin/products': (request: SentRequest) => (request.headers.get('X-Branch-Id') ? { status: 409, body: { message: 'taken' } } : { status: 201, body: {} }),
    });
    await userEvent.type(screen.getByLabelText('Product Name *'), 'Cable');
    await userEvent.click(await screen.findByLabelText(/North/));
    await userEvent.click(screen.getByRole('button', { name: 'Add to 2 Businesses' }));
    expect(await findToast('Added to 1 business(es), failed for 1')).toBeTruthy();
    expect(onSaved).toHaveBeenCalledTimes(1);

    service.answer('POST /admin/products', { status: 500, body: {} });
    await userEvent.type(screen.getByLabelText('Product Name *'), 'Plug');
    await userEvent.click(screen.getByRole('button', { name: 'Add Product' }));
    expect(await findToast('Failed to add product')).toBeTruthy();
    expect(screen.getByRole('dialog', { name: 'Add New Product' })).toBeTruthy();
  });

  it("saves the upload's address as the image and shows it as the preview", async () => {
    const { service } = openAdd({
      'POST /upload': { body: { data: { url: 'http://files.test/uploads/lamp.png', key: 'lamp.png' } } },
      'POST /admin/products': { status: 201, body: { data: {} } },
    });
    await userEvent.type(screen.getByLabelText('Product Name *'), 'Lamp');
    await userEvent.upload(screen.getByTestId('product-image-input'), new File(['png'], 'lamp.png', { type: 'image/png' }));
    await userEvent.click(screen.getByRole('button', { name: 'Add Product' }));
    expect(await findToast('Product added')).toBeTruthy();
    expect(service.sent('POST /admin/products')[0].body).toMatchObject({ imageUrl: 'http://files.test/uploads/lamp.png' });
  });

  it('keeps the dialog and the stored image when the upload fails', async () => {
    signIn();
    const service = stubProducts([], {
      'POST /upload': { status: 400, body: { message: 'File type not allowed' } },
      'PATCH /admin/products/1': { body: { data: {} } },
    });
    const onSaved = vi.fn();
    mount(<ProductFormDialog open product={product({ id: '1', name: 'Lamp', imageUrl: 'a1b2.png' })} onClose={vi.fn()} onSaved={onSaved} />);
    expect(screen.getByRole<HTMLImageElement>('img', { name: 'Product preview' }).src).toMatch(/\/uploads\/a1b2\.png$/);
    await userEvent.upload(screen.getByTestId('product-image-input'), new File(['png'], 'lamp.png', { type: 'image/png' }));
    await userEvent.click(screen.getByRole('button', { name: /Update Product|Save/ }));
    expect(await findToast('Failed to upload image. Please try again.')).toBeTruthy();
    expect(service.sent('PATCH /admin/products/1')).toHaveLength(0);
    expect(onSaved).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it('creates a tax inline when none exists and selects it', async () => {
    const { service } = openAdd({
      'POST /admin/taxes': { status: 201, body: { data: { id: 't9', name: 'VAT', percentage: 7.5, isActive: true } } },
    });
    await userEvent.click(screen.getByLabelText('Exclude Tax'));
    expect(screen.getByText('No taxes configured.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Add Tax' }));
    await userEvent.type(screen.getByLabelText('Tax Name'), 'VAT');
    await userEvent.type(screen.getByLabelText('Percentage %'), '7.5');
    service.answer('GET /admin/taxes', { body: { data: [{ id: 't9', name: 'VAT', percentage: 7.5, isActive: true }] } });
    await userEvent.click(screen.getByRole('button', { name: 'Save Tax' }));
    expect(await findToast('Tax created')).toBeTruthy();
    expect(service.sent('POST /admin/taxes')[0].body).toEqual({ name: 'VAT', percentage: 7.5 });
    await waitFor(() => expect(screen.getByRole('button', { name: 'Select Tax' }).textContent).toContain('VAT (7.5%)'));
  });
});

describe('product bodies', () => {
  it('makes whole and decimal numbers and leaves empty optional texts out', () => {
    const body = createBody({ ...emptyForm, name: 'Cable', price: 'abc', stock: '7.9', cost: '2.50', sku: ' ', warrantyDays: '30' }, {}, [], '');
    expect(body).toEqual({
      name: 'Cable', price: 0, minSellingPrice: 0, cost: 2.5, stock: 7.9, lowStockThreshold: 0, isTaxExcluded: false, warrantyDays: 30,
      deliveryCharge: null, deliveryPaymentMethods: null,
    });
  });

  it('sends null for a field the product had and the form emptied, and carries the status', () => {
    const original = product({ id: '1', name: 'Cable', sku: 'CBL-1', imageUrl: 'uploads/a.png', description: '' });
    const body = updateBody({ ...emptyForm, name: 'Cable' }, {}, [], '', 'inactive', original);
    expect(body).toMatchObject({ sku: null, imageUrl: null, status: 'inactive' });
    expect(body).not.toHaveProperty('description');
    expect(body).not.toHaveProperty('deliveryCharge');
  });

  it.each([
    ['left as it opened', '2.5', undefined],
    ['the same figure spelt otherwise', '2.500', undefined],
    ['a fractional figure typed', '3.125', 3.125],
    ['set to nothing in stock', '0', 0],
  ])('sends stock on an edit only when changed: %s', (_name, typed, sent) => {
    const original = product({ id: '1', name: 'Cable', stock: 2.5 });
    const body = updateBody({ ...emptyForm, name: 'Cable', stock: typed }, {}, [], '', 'active', original);
    if (sent === undefined) expect(body).not.toHaveProperty('stock');
    else expect(body.stock).toBe(sent);
  });

  it('generates 13 digits with a valid EAN-13 check digit', () => {
    expect(ean13CheckDigit('400638133393')).toBe(1);
    for (let i = 0; i < 50; i++) {
      const code = generateBarcode();
      expect(code).toMatch(/^\d{13}$/);
      expect(Number(code[12])).toBe(ean13CheckDigit(code));
    }
  });
});
