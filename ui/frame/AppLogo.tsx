import logoUrl from './logo.svg';

export interface AppLogoProps {
  /** Drawn height in pixels; the mark is square. */
  height: number;
  /**
   * Text for assistive technology. The logo usually stands next to the
   * product name, so by default it is decorative and not read out twice.
   */
  alt?: string;
}

/** The Tavelo mark: a navy warehouse with stacked goods. */
export function AppLogo({ height, alt = '' }: AppLogoProps) {
  return (
    <img
      src={logoUrl}
      alt={alt}
      width={height}
      height={height}
      draggable={false}
      style={{ display: 'block', flexShrink: 0 }}
    />
  );
}
