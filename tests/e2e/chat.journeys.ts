// The three chats live between real browser windows: a visitor writes from
// the sign-in page and a support member answers from the desk and turns the
// chat into a ticket; an owner writes from the portal and hears the answer;
// two staff members of one business chat one to one and in a group with an
// image and a reaction while a member of another business sees nothing.
// Message texts, file names and display names with HTML in them show as text.

import { expect, test, type Browser, type Page } from '@playwright/test';
import { newOwner, registerVerifiedOwner, type Owner } from './support/api';
import { makeSupportMember } from './support/database';
import { createOperator } from './support/operator';
import { fillSignIn, signIn } from './support/views';

const Html = '<img src=x onerror="window.__chatInjected=1">';

async function newPage(browser: Browser): Promise<Page> {
  const context = await browser.newContext();
  return context.newPage();
}

async function supportMember(browser: Browser, label: string, name: string): Promise<Page> {
  const email = `support-${label}-${process.pid}-${Date.now().toString(36)}@example.test`;
  const password = 'Desk4Answers!';
  await createOperator(email, password, name);
  await makeSupportMember(email, ['chat_support']);
  const page = await newPage(browser);
  await fillSignIn(page, email, password);
  await expect(page).toHaveURL(/\/super-admin/);
  await page.goto('/super-admin/customer-support');
  await expect(page.getByRole('heading', { name: 'Chat Support' })).toBeVisible();
  return page;
}

async function injected(page: Page): Promise<unknown> {
  return page.evaluate(() => (window as { __chatInjected?: number }).__chatInjected);
}

test('a visitor chats with support, who answers from the desk and opens a ticket', async ({ browser }) => {
  const visitor = await newPage(browser);
  await visitor.goto('/login');
  const contact = visitor.getByRole('button', { name: 'Contact Us' });
  await expect(contact).toBeEnabled();
  await contact.click();
  const panel = visitor.getByRole('dialog', { name: 'Support Chat' });
  await panel.getByRole('button', { name: 'Start Chat' }).click();
  await expect(panel.getByRole('alert')).toHaveText('Please fill in both fields.');
  await panel.getByLabel('Your Name *').fill('Gus <b>Guest</b>');
  await panel.getByLabel('Email Address *').fill('gus@example');
  await panel.getByRole('button', { name: 'Start Chat' }).click();
  await expect(panel.getByRole('alert')).toHaveText('Please enter a valid email.');
  await panel.getByLabel('Email Address *').fill('gus@example.test');
  await panel.getByRole('button', { name: 'Start Chat' }).click();
  await expect(panel.getByText("We're here to help")).toBeVisible();
  const input = panel.getByLabel('Type a message');
  await input.fill(`Hello ${Html}`);
  await input.press('Shift+Enter');
  await expect(panel.getByText(`Hello ${Html}`)).toBeVisible();

  const desk = await supportMember(browser, 'guest', 'Gil Support');
  await desk.getByRole('tab', { name: /Guest Visitors/ }).click();
  const row = desk.getByRole('list', { name: 'Conversations' }).getByRole('button').filter({ hasText: 'Gus <b>Guest</b>' });
  await expect(row).toContainText(`Hello ${Html}`);
  await row.click();
  await expect(desk.getByRole('list', { name: 'Messages' })).toContainText(`Hello ${Html}`);
  const reply = desk.getByLabel('Reply to guest...');
  await reply.fill('Hi **Gus**, how can we help?');
  await reply.press('Shift+Enter');
  await expect(desk.getByRole('list', { name: 'Messages' }).locator('strong', { hasText: 'Gus' })).toBeVisible();

  // The visitor hears it live, unformatted, and a reload finds the same chat again.
  await expect(panel.getByText('Hi **Gus**, how can we help?')).toBeVisible();
  await visitor.reload();
  await visitor.getByRole('button', { name: 'Contact Us' }).click();
  await expect(visitor.getByRole('dialog', { name: 'Support Chat' }).getByText('Hi **Gus**, how can we help?')).toBeVisible();

  await desk.getByRole('button', { name: 'Ticket' }).click();
  const dialog = desk.getByRole('dialog', { name: 'Create Support Ticket' });
  await dialog.getByLabel('Title *').fill('Cannot sign up');
  await dialog.getByLabel('Priority').selectOption('high');
  await dialog.getByRole('button', { name: 'Create Ticket' }).click();
  await expect(desk.getByText(/Ticket TKT-\d+ created — confirmation email sent/)).toBeVisible();
  await expect(visitor.getByText(/🎫 Support ticket created: \*\*TKT-\d+\*\* — Cannot sign up/)).toBeVisible();

  expect(await injected(visitor)).toBeUndefined();
  expect(await injected(desk)).toBeUndefined();
});

test('an owner chats with support from the portal', async ({ browser, request }) => {
  const owner = newOwner('chat-owner');
  await registerVerifiedOwner(request, owner);
  const shop = await newPage(browser);
  await signIn(shop, owner.email, owner.password);
  await shop.getByRole('button', { name: 'Contact Us' }).click();
  const panel = shop.getByRole('dialog', { name: 'Support Chat' });
  await expect(panel.getByText('Start a conversation')).toBeVisible();
  const input = panel.getByLabel('Type a message');
  await input.fill('Our printer stopped');
  await panel.getByRole('button', { name: 'Send message' }).click();
  await expect(panel.getByText('Our printer stopped')).toBeVisible();

  const desk = await supportMember(browser, 'owner', 'Mia Support');
  const row = desk.getByRole('list', { name: 'Conversations' }).getByRole('button').filter({ hasText: owner.businessName });
  await expect(row).toContainText('Our printer stopped');
  await row.click();
  await desk.getByRole('button', { name: 'Unassigned' }).click();
  await desk.getByRole('menuitem', { name: 'Mia Support' }).click();
  await expect(desk.getByRole('button', { name: 'Assigned to Mia Support' })).toBeVisible();
  const reply = desk.getByLabel('Reply to customer...');
  await reply.fill('Try turning it off and on');
  await reply.press('Shift+Enter');

  await expect(panel.getByText('Try turning it off and on')).toBeVisible();

  // The member's own inbox lists it as theirs and answers it too.
  await desk.goto('/support-staff');
  await expect(desk.getByRole('heading', { name: 'Customer Support' })).toBeVisible();
  await desk.getByRole('list', { name: 'My Conversations' }).getByRole('button').filter({ hasText: owner.businessName }).click();
  await expect(desk.getByText('Assigned to you', { exact: true })).toBeVisible();
  await desk.getByLabel('Reply to customer...').fill('Did that help?');
  await desk.getByLabel('Reply to customer...').press('Enter');
  await expect(panel.getByText('Did that help?')).toBeVisible();
  await desk.goto('/super-admin/customer-support');
  await desk.getByRole('list', { name: 'Conversations' }).getByRole('button').filter({ hasText: owner.businessName }).click();

  await panel.getByRole('button', { name: 'Minimize' }).click();
  await desk.getByRole('button', { name: 'Open', exact: true, expanded: false }).click();
  await desk.getByRole('menuitem', { name: 'Completed' }).click();
  await expect(desk.getByText('Change status to reply.')).toBeVisible();
  await expect(shop.getByLabel('1 unread')).toBeVisible();
});

async function staffOf(request: Parameters<typeof registerVerifiedOwner>[0], token: string, name: string, owner: Owner) {
  const email = `${name.split(' ')[0].toLowerCase()}-${owner.email}`;
  const password = 'Team4Chat!';
  const r = await request.post('/api/v1/admin/staff', {
    headers: { Authorization: `Bearer ${token}` },
    data: { fullName: name, email, password, permissionCodes: ['internal_chat', 'internal_chat_groups'] },
  });
  expect(r.status(), await r.text()).toBe(201);
  return { email, password };
}

async function openTeamChat(browser: Browser, account: { email: string; password: string }): Promise<Page> {
  const page = await newPage(browser);
  await fillSignIn(page, account.email, account.password);
  await expect(page).not.toHaveURL(/\/login/);
  await page.goto('/admin/chat');
  await expect(page.getByRole('heading', { name: 'Team Chat' })).toBeVisible();
  await expect(page.getByText('Connecting…')).toBeHidden();
  return page;
}

test('two staff members chat one to one and in a group; another business sees nothing', async ({ browser, request }) => {
  const owner = newOwner('team');
  const token = await registerVerifiedOwner(request, owner);
  const sam = await staffOf(request, token, 'Sam <i>Stock</i>', owner);
  const tia = await staffOf(request, token, 'Tia Till', owner);
  const rival = newOwner('rival');
  const rivalToken = await registerVerifiedOwner(request, rival);
  const otto = await staffOf(request, rivalToken, 'Otto Outside', rival);

  const samPage = await openTeamChat(browser, sam);
  const tiaPage = await openTeamChat(browser, tia);

  await samPage.getByRole('button', { name: 'Chat' }).click();
  const picker = samPage.getByRole('dialog', { name: 'New Chat' });
  await expect(picker.getByText('Tia Till')).toBeVisible();
  await picker.getByLabel('Search co-workers...').fill('nobody');
  await expect(picker.getByText('No co-workers found.')).toBeVisible();
  await picker.getByLabel('Search co-workers...').fill('tia');
  await picker.getByRole('button', { name: /Tia Till/ }).click();
  await expect(samPage.getByRole('region', { name: 'Tia Till' })).toBeVisible();
  await expect(samPage.getByRole('region', { name: 'Tia Till' }).getByText('Online')).toBeVisible();
  const samInput = samPage.getByLabel('Type a message...');
  await samInput.fill(`Stock count at five ${Html}`);
  await samInput.press('Shift+Enter');

  // Tia sees the new chat live, unread, named after Sam as text.
  const row = tiaPage.getByRole('button', { name: 'Sam <i>Stock</i>' });
  await expect(row).toContainText(`Stock count at five ${Html}`);
  await expect(row.getByLabel('Unread')).toBeVisible();
  await row.click();
  const thread = tiaPage.getByRole('list', { name: 'Messages' });
  await expect(thread).toContainText(`Stock count at five ${Html}`);
  const message = thread.getByRole('listitem', { name: 'Message from Sam <i>Stock</i>' });
  await message.getByRole('button', { name: 'Add reaction' }).click();
  await tiaPage.getByRole('dialog', { name: 'Pick a reaction' }).getByRole('button', { name: '👍' }).click();
  await message.hover();
  await message.getByRole('button', { name: 'Reply' }).click();
  await expect(tiaPage.getByText('Replying to')).toBeVisible();
  const tiaInput = tiaPage.getByLabel('Type a message...');
  await tiaInput.fill('On it');
  await tiaInput.press('Shift+Enter');

  const samThread = samPage.getByRole('list', { name: 'Messages' });
  await expect(samThread.getByRole('button', { name: '👍 1' })).toBeVisible();
  await expect(samThread.getByRole('listitem', { name: 'Message from Tia Till' })).toContainText('On it');
  await expect(samThread.getByRole('listitem', { name: 'Message from Tia Till' })).toContainText('Stock count at five');

  // A group with an image.
  await samPage.getByRole('button', { name: 'Group' }).click();
  const group = samPage.getByRole('dialog', { name: 'New Group Chat' });
  await group.getByRole('button', { name: 'Create Group' }).click();
  await expect(samPage.getByText('Group name is required')).toBeVisible();
  await group.getByLabel('Group Name *').fill('Floor <b>Team</b>');
  await group.getByRole('button', { name: 'Create Group' }).click();
  await expect(samPage.getByText('Add at least one member')).toBeVisible();
  await group.getByLabel('Tia Till').check();
  await group.getByRole('button', { name: 'Create Group' }).click();
  const groupPane = samPage.getByRole('region', { name: 'Floor <b>Team</b>' });
  await expect(groupPane.getByText('2 members')).toBeVisible();
  const png = Buffer.from(
    'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
    'base64',
  );
  const uploaded = samPage.waitForResponse((r) => r.url().includes('/internal-chat/attachments') && r.request().method() === 'POST');
  await samPage.getByTestId('team-chat-file').setInputFiles({ name: 'shelf.png', mimeType: 'image/png', buffer: png });
  const attachment: string = (await (await uploaded).json()).data.url;
  await expect(groupPane.getByRole('img', { name: 'shelf.png' })).toBeVisible();

  const groupRow = tiaPage.getByRole('button', { name: 'Floor <b>Team</b>' });
  await expect(groupRow).toContainText('📷 Photo');
  await groupRow.click();
  await expect(tiaPage.getByRole('region', { name: 'Floor <b>Team</b>' }).getByRole('img', { name: 'shelf.png' })).toBeVisible();

  // Another business: no co-workers of ours, no conversations, no files.
  const ottoPage = await openTeamChat(browser, otto);
  await expect(ottoPage.getByText('No conversations yet. Start one!')).toBeVisible();
  await ottoPage.getByRole('button', { name: 'Chat' }).click();
  const ottoPicker = ottoPage.getByRole('dialog', { name: 'New Chat' });
  await expect(ottoPicker.getByText(rival.ownerName)).toBeVisible();
  await expect(ottoPicker.getByText('Tia Till')).toHaveCount(0);
  await expect(ottoPicker.getByText('Sam <i>Stock</i>')).toHaveCount(0);
  const fileStatus = await ottoPage.evaluate(async (path) => {
    const response = await fetch(`/api/v1${path}`, { headers: { Authorization: `Bearer ${localStorage.getItem('pos_access_token')}` } });
    return response.status;
  }, attachment);
  expect(fileStatus).toBe(404);
  expect(await samPage.evaluate(() => document.querySelector('[aria-label^="Message from"] img')?.getAttribute('src') ?? '')).toMatch(/^blob:/);

  for (const page of [samPage, tiaPage, ottoPage]) expect(await injected(page)).toBeUndefined();
});
