// Transient messages: the host and the API views call.
export { ToastArea } from './ToastArea';
export { toast } from './toast';
