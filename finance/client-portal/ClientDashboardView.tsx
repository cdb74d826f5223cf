// ClientDashboardView ("/client/dashboard"), built beside the projects view.
import { ClientDashboardView } from './ClientProjectsView';

export default ClientDashboardView;
