// Application entry: loads the style sheet and starts the interface in #root.
import './index.css';
import { startApp } from '../core/app/start';

startApp(document.getElementById('root'));
