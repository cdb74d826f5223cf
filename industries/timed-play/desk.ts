// The words, operations and store of each desk, so the twin views are one
// component each.

import { arcade, selectArcade, selectSnooker, snooker, type ArcadeState, type SnookerState } from './desk-store';
import type { Desk, GamingStation } from './types';

export interface DeskConfig {
  desk: Desk;
  ops: typeof snooker | typeof arcade;
  place: 'Table' | 'Station';
  places: (state: unknown) => GamingStation[];
  placesLoading: (state: unknown) => boolean;
  fetchPlaces: typeof snooker.fetchTables;
  createPlace: typeof snooker.createTable;
  updatePlace: typeof snooker.updateTable;
  deletePlace: typeof snooker.deleteTable;
  root: string;
}

export const Desks: Record<Desk, DeskConfig> = {
  snooker: {
    desk: 'snooker',
    ops: snooker,
    place: 'Table',
    places: (s) => selectSnooker(s).tables,
    placesLoading: (s) => selectSnooker(s).tablesLoading,
    fetchPlaces: snooker.fetchTables,
    createPlace: snooker.createTable,
    updatePlace: snooker.updateTable,
    deletePlace: snooker.deleteTable,
    root: '/admin/snooker',
  },
  arcade: {
    desk: 'arcade',
    ops: arcade,
    place: 'Station',
    places: (s) => selectArcade(s).stations,
    placesLoading: (s) => selectArcade(s).stationsLoading,
    fetchPlaces: arcade.fetchStations,
    createPlace: arcade.createStation,
    updatePlace: arcade.updateStation,
    deletePlace: arcade.deleteStation,
    root: '/admin/arcade',
  },
};

/** The fields both desks' stores share. */
export type CommonDeskState = Pick<SnookerState & ArcadeState, 'sessionTypes' | 'sessionTypesLoading' | 'dashboard' | 'dashboardLoading' | 'actionLoading' | 'error'>;

export const deskState =
  (desk: Desk) =>
  (state: unknown): CommonDeskState =>
    desk === 'snooker' ? selectSnooker(state) : selectArcade(state);
