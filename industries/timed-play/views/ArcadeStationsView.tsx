// The arcade desk's copy of StationListView at its route.
import { StationListView } from '../StationListView';

export default function ArcadeStationsView() {
  return <StationListView desk="arcade" />;
}
