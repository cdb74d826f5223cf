// The arcade desk's copy of SessionTypesView at its route.
import { SessionTypesView } from '../SessionTypesView';

export default function ArcadeSessionTypesView() {
  return <SessionTypesView desk="arcade" />;
}
