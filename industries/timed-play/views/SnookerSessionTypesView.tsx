// The snooker desk's copy of SessionTypesView at its route.
import { SessionTypesView } from '../SessionTypesView';

export default function SnookerSessionTypesView() {
  return <SessionTypesView desk="snooker" />;
}
