// The request layer: transport, uploads, error texts and envelope readers.
export { ApiBaseUrl, resolveApiBaseUrl } from './base-url';
export { ApiTransport, ApiUpload, apiAddress, type ApiRequestOptions } from './transport';
export { ApiErrorText } from './error-text';
export { uploadFile, uploadedImageSource, type UploadedFile } from './uploads';
export { withQuery, type QueryValue } from './query';
export { readList, readPaged, readRecord, toNumber, type PagedList } from './envelope';
export { loadJson, sendJson, type WriteResult } from './calls';
