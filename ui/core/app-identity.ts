/** Product name, used as the window and document title and on the start page. */
export const APP_TITLE = 'Tavelo - Quản lý kho';
