// CompanyDocumentsView ("/staff/documents"): the documents shared with the
// user, by category, each opening in a new window.

import { useEffect, useMemo, useState } from 'react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { PageHeader } from '../../core/widgets/page-parts';
import { fetchCompanyDocuments } from './directory-store';
import { CategoryFilter, categoryNames, DocumentGrid } from './DocumentLibraryView';

export default function CompanyDocumentsView() {
  const dispatch = useAppDispatch();
  const { docs, categories, loading } = useAppSelector((state) => state.employee.documents);
  const [filter, setFilter] = useState('all');
  useEffect(() => {
    void dispatch(fetchCompanyDocuments()).then((result) => {
      if (fetchCompanyDocuments.rejected.match(result)) toast.error(result.payload ?? 'Failed to fetch documents');
    });
  }, [dispatch]);
  const shown = useMemo(() => (filter === 'all' ? docs : docs.filter((d) => d.category === filter)), [docs, filter]);
  return (
    <div className="space-y-4 p-6">
      <PageHeader title="Company Documents" subtitle="HR policies, forms and company documents" />
      <CategoryFilter names={categoryNames(categories)} value={filter} onChange={setFilter} />
      <DocumentGrid docs={shown} loading={loading} empty="No documents available." />
    </div>
  );
}
