// The store platforms a business can link: "oauth" ones through the
// platform's own sign-in, the others through a credentials form.

export interface CredentialField {
  key: string;
  label: string;
  masked?: boolean;
  placeholder: string;
}

export interface StorePlatform {
  id: string;
  name: string;
  description: string;
  connection: 'oauth' | 'credentials';
  /** oauth: the sign-in field's label and example, when it has one. */
  signInField?: { label: string; placeholder: string };
  fields?: readonly CredentialField[];
  /** The business needs the platform's developer or partner approval first. */
  approval?: boolean;
}

const url = (label: string, placeholder: string): CredentialField => ({ key: 'storeUrl', label, placeholder });
const secret = (key: string, label: string, placeholder: string): CredentialField => ({ key, label, masked: true, placeholder });

export const StorePlatforms: readonly StorePlatform[] = [
  { id: 'shopify', name: 'Shopify', connection: 'oauth', description: 'Sync products, orders, and inventory with your Shopify store.', signInField: { label: 'Store URL', placeholder: 'your-store.myshopify.com' } },
  {
    id: 'woocommerce',
    name: 'WooCommerce',
    connection: 'credentials',
    description: 'Connect your WordPress / WooCommerce site for two-way inventory sync.',
    fields: [url('Store URL', 'https://your-store.com'), secret('apiKey', 'Consumer Key', 'ck_xxxxxxxxxxxxxxxx'), secret('apiSecret', 'Consumer Secret', 'cs_xxxxxxxxxxxxxxxx')],
  },
  { id: 'bigcommerce', name: 'BigCommerce', connection: 'oauth', description: 'Keep your BigCommerce catalog and POS inventory in sync.', signInField: { label: 'Store domain (optional)', placeholder: 'your-store.mybigcommerce.com' } },
  { id: 'wix', name: 'Wix', connection: 'oauth', description: 'Integrate with your Wix ecommerce store.', signInField: { label: 'Site URL (optional)', placeholder: 'https://your-site.wixsite.com/shop' } },
  {
    id: 'squarespace',
    name: 'Squarespace',
    connection: 'credentials',
    description: 'Sync products and orders from your Squarespace commerce site.',
    fields: [url('Site URL', 'https://your-site.squarespace.com'), secret('apiKey', 'API Key', 'xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx')],
  },
  {
    id: 'magento',
    name: 'Magento',
    connection: 'credentials',
    description: 'Enterprise-level integration with Magento Open Source or Commerce.',
    fields: [url('Store URL', 'https://your-magento-store.com'), secret('accessToken', 'Integration Token', 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx')],
  },
  {
    id: 'opencart',
    name: 'OpenCart',
    connection: 'credentials',
    description: 'Lightweight integration for self-hosted OpenCart stores.',
    fields: [url('Store URL', 'https://your-opencart-store.com'), secret('apiKey', 'API Key', 'xxxxxxxxxxxxxxxxxxxxxxxx')],
  },
  {
    id: 'prestashop',
    name: 'PrestaShop',
    connection: 'credentials',
    description: 'Connect your PrestaShop store for product and order sync.',
    fields: [url('Store URL', 'https://your-prestashop-store.com'), secret('apiKey', 'API Key', 'XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX')],
  },
  { id: 'amazon', name: 'Amazon', connection: 'oauth', approval: true, description: 'Connect your Amazon Seller account via Login with Amazon.' },
  { id: 'ebay', name: 'eBay', connection: 'oauth', approval: true, description: 'Connect your eBay seller account via secure OAuth.' },
  { id: 'tiktokshop', name: 'TikTok Shop', connection: 'oauth', approval: true, description: 'Connect your TikTok Shop seller account.' },
  { id: 'etsy', name: 'Etsy', connection: 'oauth', approval: true, description: 'Connect your Etsy shop for listings and orders.' },
  { id: 'metashops', name: 'Facebook & Instagram Shops', connection: 'oauth', approval: true, description: 'Connect your Meta Commerce catalog for Facebook & Instagram Shops.' },
  { id: 'googleshopping', name: 'Google Shopping', connection: 'oauth', approval: true, description: 'Connect your Google Merchant Center product feed.' },
  { id: 'daraz', name: 'Daraz', connection: 'oauth', approval: true, description: 'Connect your Daraz seller account (Pakistan/South Asia marketplace).' },
  { id: 'lazada', name: 'Lazada', connection: 'oauth', approval: true, description: 'Connect your Lazada seller account (Southeast Asia marketplace).' },
  { id: 'shopee', name: 'Shopee', connection: 'oauth', approval: true, description: 'Connect your Shopee seller account (Southeast Asia marketplace).' },
  {
    id: 'walmart',
    name: 'Walmart Marketplace',
    connection: 'credentials',
    approval: true,
    description: 'Connect your Walmart Marketplace seller account via API credentials.',
    fields: [secret('clientId', 'Client ID', 'xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx'), secret('clientSecret', 'Client Secret', 'xxxxxxxxxxxxxxxxxxxxxxxx')],
  },
];

export interface StoreConnection {
  platform: string;
  storeUrl: string | null;
  syncTarget: 'pos_orders' | 'project_income' | null;
  projectId?: string | null;
  lastSyncAt: string | null;
  lastSyncError: string | null;
}

/** The platforms the view lists: allowed or already connected, in catalogue order. */
export function shownPlatforms(allowed: readonly string[], connections: readonly StoreConnection[]): StorePlatform[] {
  return StorePlatforms.filter((p) => allowed.includes(p.id) || connections.some((c) => c.platform === p.id));
}
