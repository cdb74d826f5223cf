// The snooker desk's copy of StationListView at its route.
import { StationListView } from '../StationListView';

export default function SnookerTablesView() {
  return <StationListView desk="snooker" />;
}
