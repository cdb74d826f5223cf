// MessageBubble: one message of the support desk, with the sender's name, a
// role label, the formatted text and the local time; own messages right.

import { clockTime } from '../../core/chat/chat-values';
import { FormattedMessage } from '../../core/chat/message-format';
import type { ChatMessage } from './support-documents';

export function MessageBubble({ message, label, own }: { message: ChatMessage; label: string; own: boolean }) {
  return (
    <li className={`flex flex-col ${own ? 'items-end' : 'items-start'}`}>
      <span className="mb-0.5 text-[11px] text-gray-500">
        {message.senderName || 'Unknown'} · {label}
      </span>
      <div
        className={`max-w-[75%] break-words rounded-2xl px-3 py-2 text-sm ${own ? 'bg-blue-600 text-white' : 'bg-gray-100 text-gray-900 dark:bg-gray-800 dark:text-gray-100'}`}
      >
        <FormattedMessage text={message.content} />
        <span className={`mt-0.5 block text-right text-[10px] ${own ? 'text-blue-100' : 'text-gray-400'}`}>{clockTime(message.timestamp)}</span>
      </div>
    </li>
  );
}
