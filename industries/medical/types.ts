// The records of the medical desk as the service sends them.

export interface PatientFile {
  url: string;
  name?: string;
}

export interface Patient {
  id: string;
  name: string;
  dateOfBirth: string | null;
  gender: string | null;
  bloodType?: string | null;
  phone: string;
  email: string;
  medicalHistory: string;
  allergies: string;
  documents: PatientFile[];
  images: PatientFile[];
}

export interface MedicalSchedule {
  workingDays: string[];
  workStartTime: string;
  workEndTime: string;
}

export interface Doctor {
  id: string;
  name: string;
  specialization: string;
  phone: string;
  email: string;
  licenseNumber: string;
  isActive: boolean;
  schedule: MedicalSchedule | null;
}

export interface PortalStatus {
  hasPortalAccess: boolean;
  email: string;
}

export interface AppointmentType {
  id: string;
  name: string;
  duration: number;
  color: string;
}

export interface Appointment {
  id: string;
  patient: { id: string; name: string; phone?: string } | null;
  doctor: { id: string; name: string } | null;
  appointmentDate: string;
  appointmentTime: string;
  reason: string;
  appointmentType?: { name: string } | null;
  notes?: string;
  status: string;
}

export interface MedicalSummary {
  todayAppointments?: number;
  totalPatients?: number;
  totalDoctors?: number;
  pendingAppointments?: number;
  totalStaff?: number;
}

export interface PrescriptionMedication {
  name: string;
  dosage: string;
  frequency: string;
  duration: string;
  instructions: string;
}

export interface Prescription {
  id: string;
  diagnosis: string;
  medications: PrescriptionMedication[];
  notes: string;
  prescribedDate: string;
  nextVisitDate: string;
  doctor: { name: string; specialization?: string } | null;
}

export interface MedicalInvoice {
  id: string;
  patient: { id: string; name: string };
  lineItems: { description: string; amount: number }[];
  subtotal: number;
  taxRate: number;
  taxAmount: number;
  total: number;
  status: string;
  installmentsEnabled: boolean;
  notes: string;
  currency: string | null;
  createdAt: string;
}

export interface MedicalInstallment {
  id: string;
  installmentNumber: number;
  amount: number;
  dueDate: string;
  status: string;
  paidAt: string | null;
}

export interface MedicalReminder {
  id: string;
  title: string;
  type: string;
  reminderDate: string;
  message: string;
  patient: { id: string; name: string } | null;
  status: string;
}

export interface PatientVisit {
  id: string;
  visitDate: string;
  doctor: { id: string; name: string } | null;
  weight: number | null;
  bloodPressure: string;
  temperature: number | null;
  diagnosis: string;
  treatment: string;
  prescription: string;
  notes: string;
  nextVisitDate: string | null;
}

export interface InsurancePolicy {
  id: string;
  patient: { id: string; name: string } | null;
  providerName: string;
  policyNumber: string;
  policyHolderName: string;
  groupNumber: string | null;
  relationship: string;
  coverageType: string | null;
  effectiveDate: string | null;
  expirationDate: string | null;
  copayAmount: number | null;
  deductibleAmount: number | null;
  notes: string | null;
  isActive: boolean;
}
