// LegalPageView ("/terms", "/privacy"): the terms or the privacy text on a
// page of its own, open to everyone, signed in or not.

import { useLocation, useNavigate } from 'react-router-dom';
import { LEGAL_TITLES, LegalText, useLegalDocument, type LegalKind } from '../legal';
import { AuthCard, AuthLayout, linkClass } from './AuthLayout';

export function LegalPageView() {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const kind: LegalKind = pathname.startsWith('/privacy') ? 'privacy' : 'terms';
  const state = useLegalDocument(kind);
  const back = () => (window.history.length > 1 ? navigate(-1) : navigate('/signup'));
  return (
    <AuthLayout>
      <AuthCard title={state.status === 'ready' ? state.title : LEGAL_TITLES[kind]}>
        <LegalText state={state} />
        <button type="button" onClick={back} className={`mt-6 text-sm ${linkClass}`}>
          Back
        </button>
      </AuthCard>
    </AuthLayout>
  );
}

export default LegalPageView;
